#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace matcheq
{
/** The capture rings: the dry input on its way from the audio thread to the worker.

    Owners: one producer, the audio thread (`ecrire`); one consumer, the worker (`debutLecture`,
    `finEcriture`, `gauche`, `droite`, `marquerLus`, `abandonner`, `ecouter`,
    `oublierDebordements`). `enEcoute` and `debordementsComptes` may be read from any thread.
    The counters only grow: a frame's index modulo `tailleAnneau` is its slot. */
class AnneauxCapture
{
public:
    /** Frames per ring (about 2.7 s at 48 kHz). */
    static constexpr int tailleAnneau = 1 << 17;

    /** Allocates both rings, filled with silence, listening. */
    AnneauxCapture();

    /** Copies `n` frames into the rings; what does not fit is dropped and counted as one
        overflow. Audio thread; never locks, allocates or waits. */
    void ecrire (const float* gauche, const float* droite, int n) noexcept;

    /** True while the worker wants the input captured. */
    [[nodiscard]] bool enEcoute() const noexcept { return ecoute.load(); }

    /** Starts or stops the capture (worker). */
    void ecouter (bool oui) noexcept { ecoute.store (oui); }

    /** Index of the first frame not read yet (worker). */
    [[nodiscard]] std::uint64_t debutLecture() const noexcept { return lus.load (std::memory_order_relaxed); }

    /** Index one past the last frame written (worker: everything before it is readable). */
    [[nodiscard]] std::uint64_t finEcriture() const noexcept { return ecrits.load (std::memory_order_acquire); }

    /** Frame `n` of each channel, `n` between `debutLecture()` and `finEcriture()`. */
    [[nodiscard]] float gauche (std::uint64_t n) const noexcept { return anneauGauche[(std::size_t) (n & masque)]; }
    [[nodiscard]] float droite (std::uint64_t n) const noexcept { return anneauDroit[(std::size_t) (n & masque)]; }

    /** Hands the slots before frame `n` back to the producer (worker). */
    void marquerLus (std::uint64_t n) noexcept { lus.store (n, std::memory_order_release); }

    /** Drops whatever waits in the rings (worker). */
    void abandonner() noexcept { marquerLus (finEcriture()); }

    /** Blocks the rings could not take whole since the last `oublierDebordements`. */
    [[nodiscard]] int debordementsComptes() const noexcept { return debordements.load(); }

    /** Starts counting overflows from zero (worker, at the start of a listen). */
    void oublierDebordements() noexcept { debordements.exchange (0); }

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    static constexpr std::uint64_t masque = (std::uint64_t) tailleAnneau - 1;

    std::atomic<bool> ecoute { true };
    std::vector<float> anneauGauche, anneauDroit;
    std::atomic<std::uint64_t> ecrits { 0 };
    std::atomic<std::uint64_t> lus { 0 };
    std::atomic<int> debordements { 0 };
};
} // namespace matcheq
