#pragma once

#include "matcheq/Instantane.h"

#include <array>
#include <cmath>

/** The frequency axis both views draw along: 20 Hz to 20 kHz, logarithmic. */
namespace axe
{
inline constexpr double bas = 20.0, haut = 20000.0; ///< the axis' ends (Hz)

/** Where `f` lies along the axis: 0 at 20 Hz, 1 at 20 kHz. */
[[nodiscard]] inline double position (double f) noexcept
{
    return std::log (f / bas) / std::log (haut / bas);
}

/** The frequency at `position` along the axis (0 to 1). */
[[nodiscard]] inline double frequence (double position) noexcept
{
    return bas * std::pow (haut / bas, position);
}
} // namespace axe

/** Number of points of the display responses, evenly spaced along the axis. */
inline constexpr int nbPointsReponse = 200;

/** Where display point `i` lies along the axis (0 to 1). */
[[nodiscard]] inline double positionPointReponse (int i) noexcept
{
    return (double) i / (nbPointsReponse - 1);
}

/** How far along an axis `longueur` long display point `i` is drawn: `longueur` times its
    position, rounded as single-precision drawing code computes it. */
[[nodiscard]] inline float decalagePointReponse (float longueur, int i) noexcept
{
    return longueur * (float) i / (float) (nbPointsReponse - 1);
}

/** What the editor draws: its own copy of the engine's snapshot, then the display data the
    refresh tick derives from it. Every view reads it; only `MatchEditor::Contenu::tic` writes. */
struct Vue
{
    matcheq::Instantane instantane; ///< latest engine snapshot, copied whole
    float facteur = 0.0f;           ///< Amount factor the audio path uses now (1 = 100 %, 0 in bypass)
    float compensationDb = 0.0f;    ///< loudness compensation the audio path applies now (dB)
    float fondu = 1.0f;             ///< eased progress of a new curve's cross-fade, 1 when none runs
    bool bypass = false;            ///< the sound goes through untouched (the switch or the host's bypass)
    bool courbePrete = false;       ///< a profile was learned and the bell design has bands

    std::array<float, matcheq::nbPoints> reponse61 {};   ///< correction at the grid points, current Amount (dB)
    std::array<float, nbPointsReponse> reponse {};       ///< correction at the display points, current Amount (dB)
    std::array<float, nbPointsReponse> reponsePleine {}; ///< the same at 100 % (dB)

    float ecartAvant = 0.0f;  ///< deviation from the target in the core, without correction
    float ecartApres = 0.0f;  ///< the same with `reponse61` applied
    float detailAvant = 0.0f; ///< bumps and dips left, without correction
    float detailApres = 0.0f; ///< the same with `reponse61` applied
};
