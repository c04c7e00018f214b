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
/** Any level below this counts as an empty point. */
inline constexpr float seuilVide = -190.0f;

using Spectre = std::array<float, nbPoints>;

/** The sample rate the engine runs at for a rate the host reports: that rate when it is one
    audio can have (above 1000 Hz, up to 768 kHz), otherwise 48 kHz. A rate that is not a
    number or is infinite falls back too, so that fades, glides and listens always advance. */
[[nodiscard]] constexpr double frequenceUtilisable (double frequenceHote) noexcept
{
    return frequenceHote > 1000.0 && frequenceHote <= 768000.0 ? frequenceHote : 48000.0;
}

/** Frequency of grid point i, in Hz. */
[[nodiscard]] double frequencePoint (int i) noexcept;

/** Centre of bell k, in Hz. */
[[nodiscard]] double centreBande (int k) noexcept;

/** Number of bells whose centre lies strictly below 0.45 × the sample rate. */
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
} // namespace matcheq
