#pragma once

#include "Grille.h"

#include <atomic>

namespace matcheq
{
/** One correction as the worker hands it to the audio thread. */
struct GainsPublies
{
    float gains[nbCloches] {};              ///< dB at Amount 100 %, 0 past `nbBandes`
    float compensation[nbCompensations] {}; ///< output gain at factor j/32 (dB)
    float dureeFondu = 0.0f;                ///< seconds of cross-fade from the one in force
    int nbBandes = 0;
};

/** The hand-off of a new correction from the worker to the audio thread.

    Owners: one writer, the worker (`publier`); one reader, the audio thread (`lire`).
    `generation` works as a sequence lock: odd while the block is written, +2 per publication;
    any thread may read it (`derniereGeneration`) to learn that something new was published.
    Neither side locks or waits. */
class TransmissionGains
{
public:
    /** Writes a new block (worker). Bands from `nbBandes` on are published as 0 dB. */
    void publier (const float* gains, const float* compensation, float dureeFondu, int nbBandes) noexcept;

    /** Copies the block published last into `sortie` and returns its generation, unless it is
        generation `dejaLue`, or being written, or rewritten during the copy: then returns
        `dejaLue` and leaves the rest to a later call. Audio thread; never waits. */
    [[nodiscard]] int lire (int dejaLue, GainsPublies& sortie) const noexcept;

    /** The generation of the last publication: 0 before any. */
    [[nodiscard]] int derniereGeneration() const noexcept { return generation.load(); }

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    /** The block published last, read whole without the sequence check: for a reader on the
        writer's thread or after it (tests). */
    [[nodiscard]] GainsPublies derniersGains() const noexcept;

    struct GainsTempsReel
    {
        std::atomic<float> gains[nbCloches] {};
        std::atomic<float> compensation[nbCompensations] {};
        std::atomic<float> dureeFondu { 0.0f };
        std::atomic<int> nbBandes { 0 };
    };
    GainsTempsReel gainsTempsReel;
    std::atomic<int> generation { 0 };
};
} // namespace matcheq
