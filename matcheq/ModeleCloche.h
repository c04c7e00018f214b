#pragma once

#include "Grille.h"
#include "Numerique.h"

#include <algorithm>
#include <cmath>

/** Magnitude model of one equaliser bell: the analogue peaking filter with Q = 3 on a
    frequency axis prewarped at the bell's centre, which is what the real-time bells
    realise. The design fits its gains with it and the editor draws with it. */
namespace matcheq
{
/** The quality factor Q of every bell. */
inline constexpr double qualiteCloche = 3.0;

/** Prewarped frequency tan(π · centre / fs) of a bell centred on `centre` Hz at sample rate
    `fs`, the centre held below `limiteSpectre (fs)` so that tan stays finite. The model
    and the real-time bells both prewarp with it. */
[[nodiscard]] inline double tangenteCloche (double centre, double fs) noexcept
{
    const double f = centre < limiteSpectre (fs) ? centre : limiteSpectre (fs);
    return std::tan (nombres::pi * f / fs);
}

/** Prewarped frequency ratio Ω of `f` to a bell `centre` at sample rate `fs`. */
[[nodiscard]] inline double rapportCloche (double f, double centre, double fs) noexcept
{
    using nombres::pi;
    return std::tan (pi * std::min (f, 0.4999 * fs) / fs) / tangenteCloche (centre, fs);
}

/** Amplitude factor A = 10^(gain/40) of a bell gain in dB. */
[[nodiscard]] inline double amplitudeCloche (double gainDb) noexcept
{
    return std::pow (10.0, gainDb / 40.0);
}

/** Power gain (linear) at ratio Ω of the bell with amplitude factor A:
    |(1 − Ω²) + jΩA/Q|² ÷ |(1 − Ω²) + jΩ/(AQ)|². */
[[nodiscard]] inline double puissanceCloche (double omega, double a) noexcept
{
    const double reel = 1.0 - omega * omega;
    const double r2 = reel * reel;
    const double haut = omega * a / qualiteCloche;
    const double bas = omega / (a * qualiteCloche);
    return (r2 + haut * haut) / (r2 + bas * bas);
}

/** Response in dB at `f` of a bell of `gainDb` at `centre`; 0 dB bells are 0 exactly. */
[[nodiscard]] inline double reponseCloche (double f, double centre, double gainDb, double fs) noexcept
{
    if (gainDb == 0.0)
        return 0.0;
    return 10.0 * std::log10 (puissanceCloche (rapportCloche (f, centre, fs), amplitudeCloche (gainDb)));
}
} // namespace matcheq
