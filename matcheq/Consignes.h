#pragma once

#include <atomic>

namespace matcheq
{
/** What the host and the editor ask of the worker: the sample rate to work at, a re-listen,
    and the parameters that choose the design (read through pointers to the host's values).

    Written from the host's threads (`poserFrequence` while audio is stopped, `poserSources`
    once at start-up) and the editor (`demanderReecoute`); read by the worker. Atomics only:
    no side locks or waits. */
class Consignes
{
public:
    /** The rate the worker must work at; nothing is analysed while it is 0. */
    void poserFrequence (double fs) noexcept { frequenceTravail.store (fs); }
    [[nodiscard]] double frequence() const noexcept { return frequenceTravail.load(); }

    /** Asks for a new listen; the worker takes the request once (`prendreReecoute`). */
    void demanderReecoute() noexcept { demandeReecoute.store (true); }
    [[nodiscard]] bool prendreReecoute() noexcept { return demandeReecoute.exchange (false); }

    /** Points the worker at the host's raw values of the family, target and slope parameters
        (null: their defaults). The values must outlive the engine. */
    void poserSources (std::atomic<float>* famille, std::atomic<float>* cible, std::atomic<float>* pente) noexcept;

    /** The family (0–13), target (0–3) and slope (dB per octave, −9 to 3) the design must use:
        the parameters' values rounded and bounded, their defaults where missing or not a number. */
    void lireReglages (int& famille, int& cible, float& pente) const noexcept;

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    std::atomic<bool> demandeReecoute { false };
    std::atomic<std::atomic<float>*> valeurFamille { nullptr };
    std::atomic<std::atomic<float>*> valeurCible { nullptr };
    std::atomic<std::atomic<float>*> valeurPente { nullptr };
    std::atomic<double> frequenceTravail { 0.0 };
};
} // namespace matcheq
