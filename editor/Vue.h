#pragma once

#include "matcheq/Instantane.h"

#include <array>

/** Number of log-spaced points, 20 Hz to 20 kHz, of the display responses. */
inline constexpr int nbPointsReponse = 200;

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
    std::array<float, nbPointsReponse> reponse {};       ///< correction at 20 · 1000^(i/199) Hz, current Amount (dB)
    std::array<float, nbPointsReponse> reponsePleine {}; ///< the same at 100 % (dB)

    float ecartAvant = 0.0f;  ///< deviation from the target in the core, without correction
    float ecartApres = 0.0f;  ///< the same with `reponse61` applied
    float detailAvant = 0.0f; ///< bumps and dips left, without correction
    float detailApres = 0.0f; ///< the same with `reponse61` applied
};
