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
    if (travailleur.joinable())
        travailleur.join();
}

void Moteur::boucleTravailleur()
{
    using namespace std::chrono_literals;
    while (! arret.load())
    {
        const bool travail = travailler();
        if (arret.load())
            break;
        std::this_thread::sleep_for (travail ? 2ms : (ecoute.load() ? 15ms : 50ms));
    }
}
} // namespace matcheq
