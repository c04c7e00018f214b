#pragma once

#include "Familles.h"

#include <array>

/** The engine's shared vocabulary: the 61-point spectrum grid, the 29-band bell grid,
    and the small pure functions every other part builds on. The families have a header of
    their own, `Familles.h`, which comes with this one. */
namespace matcheq
{
/** Six points per octave from 20 Hz (point i stands for 20 · 2^(i/6) Hz). */
inline constexpr int nbPoints = 61;
/** Third-octave bells from about 25 Hz to 16 kHz; band 16 is 1 kHz. */
inline constexpr int nbCloches = 29;
/** Entries of a compensation table per unit of Amount factor: entry j applies at factor
    j / compensationsParFacteur, from 0 to 2 in steps of 3.125 %. */
inline constexpr int compensationsParFacteur = 32;
/** Entries of a compensation table, factor 0 to 2. */
inline constexpr int nbCompensations = 2 * compensationsParFacteur + 1;

/** Marks a grid point with no measurement. */
inline constexpr float niveauVide = -200.0f;
/** The level that tells a measured point from an empty one. Two readings of it are in use,
    each named below; a level that is not a number is empty in both. */
inline constexpr float seuilVide = -190.0f;

/** A point holds a level when it is at or above `seuilVide`: so the smoothing, the
    recognition's shares of the spectrum and the drawn curves read it. */
[[nodiscard]] constexpr bool atteintSeuilVide (double niveau) noexcept
{
    return niveau >= seuilVide;
}

/** The stricter reading, a level above `seuilVide` (the threshold itself is empty): so the
    correction design and its loudness energy read it, and the editor's level scale. */
[[nodiscard]] constexpr bool depasseSeuilVide (double niveau) noexcept
{
    return niveau > seuilVide;
}

using Spectre = std::array<float, nbPoints>;

/** The sample rate the engine runs at for a rate the host reports: that rate when it is one
    audio can have (above 1000 Hz, up to 768 kHz), otherwise 48 kHz. A rate that is not a
    number or is infinite falls back too, so that fades, glides and listens always advance. */
[[nodiscard]] constexpr double frequenceUtilisable (double frequenceHote) noexcept
{
    return frequenceHote > 1000.0 && frequenceHote <= 768000.0 ? frequenceHote : 48000.0;
}

/** The top of the band the bells correct, 0.45 × the sample rate `fs`: a bell is used only
    when its centre lies strictly below it, and the correction is 0 from there up. */
[[nodiscard]] constexpr double limiteCorrection (double fs) noexcept
{
    return 0.45 * fs;
}

/** The top of the usable spectrum, 0.49 × the sample rate `fs`: a grid point is measured, and
    counts in the loudness energy, only below it, and a bell's centre is held below it so that
    its prewarped frequency stays finite. */
[[nodiscard]] constexpr double limiteSpectre (double fs) noexcept
{
    return 0.49 * fs;
}

/** Frequency of grid point i, in Hz. */
[[nodiscard]] double frequencePoint (int i) noexcept;

/** Centre of bell k, in Hz. */
[[nodiscard]] double centreBande (int k) noexcept;

/** Number of bells whose centre lies strictly below `limiteCorrection`. */
[[nodiscard]] int compterBandes (double frequenceEchantillonnage) noexcept;

/** Third-octave smoothing on the grid (weights 0.25, 0.5, 0.25 over present points). */
[[nodiscard]] Spectre lisserTiers (const Spectre& spectre) noexcept;

struct Courbe;

/** How far `courbe.lisse + correction` lies from `courbe.visee` in the instrument's core:
    `ecart` is the RMS deviation with the level offset removed, `detail` what remains once
    a three-quarter-octave Gaussian trend is taken out. Both are 0 without a usable core. */
void ecarts (const Courbe& courbe, const Spectre& correction, float& ecart, float& detail) noexcept;

/** K-weighting power gain (linear) at a frequency, from the analogue prototype of the
    loudness meter's pre-filter and high-pass. */
[[nodiscard]] double poidsK (double frequence) noexcept;

/** The K-weighted energy of a learned spectrum, point by point and in total. */
struct EnergieK
{
    std::array<double, nbPoints> points {}; ///< linear, 0 where the point does not count
    double totale = 0;                      ///< sum over the grid, in point order
};

/** The K-weighted energy of `spectre` at sample rate `fs`, as the design keeps it level and
    the loudness compensation measures it: the points below `limiteSpectre` whose level
    `depasseSeuilVide`, each `poidsK` times its power. */
[[nodiscard]] EnergieK energieK (const Spectre& spectre, double fs) noexcept;
} // namespace matcheq
