#include "Moteur.h"

#include <chrono>

namespace matcheq
{
Moteur::Moteur (bool demarrerTravailleur)
    : anneauGauche ((size_t) tailleAnneau, 0.0f),
      anneauDroit ((size_t) tailleAnneau, 0.0f)
{
    initialiserTempsReel();
    ecoute.store (true);
    if (demarrerTravailleur)
        travailleur = std::thread ([this] { boucleTravailleur(); });
}

Moteur::~Moteur()
{
    arret.store (true);
    {
        const std::lock_guard<std::mutex> garde (verrouHorsLigne);
        signalHorsLigne.notify_all();
    }
    if (travailleur.joinable())
        travailleur.join();
}

void Moteur::boucleTravailleur()
{
    using namespace std::chrono_literals;
    while (! arret.load())
    {
        // An offline request already made when the step starts is served by that step: the
        // step sees everything the block path did before asking.
        const std::uint64_t demande = demandes.load (std::memory_order_acquire);
        const bool travail = travailler();
        if (demande != servies.load (std::memory_order_relaxed))
        {
            const std::lock_guard<std::mutex> garde (verrouHorsLigne);
            servies.store (demande, std::memory_order_release);
            signalHorsLigne.notify_all();
        }
        if (arret.load())
            break;
        // The pause ends early when the offline block path asks for a step.
        std::unique_lock<std::mutex> garde (verrouHorsLigne);
        signalHorsLigne.wait_for (garde, travail ? 2ms : (ecoute.load() ? 15ms : 50ms),
                                  [&] { return arret.load() || demandes.load (std::memory_order_relaxed) != demande; });
    }
}
} // namespace matcheq
