#include "Moteur.h"

#include <algorithm>

namespace matcheq
{
Moteur::Moteur() : Moteur (true)
{
}

Moteur::Moteur (bool demarrerTravailleur)
{
    if (demarrerTravailleur)
        filTravailleur = std::thread ([this] { boucleTravailleur(); });
}

Moteur::~Moteur()
{
    rendezVous.arreter();
    if (filTravailleur.joinable())
        filTravailleur.join();
}

void Moteur::boucleTravailleur()
{
    while (! rendezVous.arrete())
    {
        // An offline request already made when the step starts is served by that step: the
        // step sees everything the block path did before asking.
        const std::uint64_t demande = rendezVous.demandeCourante();
        bool fait = false;
        try
        {
            fait = travail.travailler();
        }
        catch (...)
        {
            // A step cut short (memory ran out) left nothing half-done; the next one takes it
            // up. Whoever waits for this step is released all the same: it goes on as in real
            // time rather than wait for memory.
        }
        rendezVous.servir (demande);
        if (rendezVous.arrete())
            break;
        // The pause ends early when the offline block path asks for a step.
        rendezVous.patienter (demande, fait ? 2 : (anneaux.enEcoute() ? 15 : 50));
    }
}

void Moteur::traiter (float* const* canaux, int nbCanaux, int nbEchantillons, float amount, bool bypass) noexcept
{
    if (nbCanaux < 1 || canaux == nullptr || canaux[0] == nullptr || nbEchantillons <= 0)
        return;
    float* const gauche = canaux[0];
    float* const droite = nbCanaux >= 2 && canaux[1] != nullptr ? canaux[1] : gauche;

    if (anneaux.enEcoute())
        anneaux.ecrire (gauche, droite, nbEchantillons);

    egaliseur.corriger (gauche, droite, nbEchantillons, amount, bypass, transmission);
}

void Moteur::traiterHorsTempsReel (float* const* canaux, int nbCanaux, int nbEchantillons, float amount, bool bypass) noexcept
{
    if (nbCanaux < 1 || canaux == nullptr || canaux[0] == nullptr || nbEchantillons <= 0)
        return;
    float* const gauche = canaux[0];
    float* const droite = nbCanaux >= 2 && canaux[1] != nullptr ? canaux[1] : gauche;

    int capte = 0;
    try
    {
        // A set-up, a restored profile or a re-listen drops what waits in the rings: the
        // worker does what it has pending before anything of this block is captured.
        attendreTravailleur();
        while (capte < nbEchantillons && anneaux.enEcoute())
        {
            // The worker has drained the rings: a piece as long as a ring fits whole.
            const int n = std::min (nbEchantillons - capte, AnneauxCapture::tailleAnneau);
            anneaux.ecrire (gauche + capte, droite + capte, n);
            capte += n;
            attendreTravailleur();
        }
    }
    catch (...)
    {
        // Waiting failed (the system refusing a lock; without a worker thread, memory for the
        // step): the rest of the block goes as in real time, each frame captured once.
        if (capte < nbEchantillons && anneaux.enEcoute())
            anneaux.ecrire (gauche + capte, droite + capte, nbEchantillons - capte);
    }

    egaliseur.corriger (gauche, droite, nbEchantillons, amount, bypass, transmission);
}

void Moteur::attendreTravailleur()
{
    if (! filTravailleur.joinable())
        travail.travailler();
    else
        rendezVous.demanderEtAttendre();
}

bool Moteur::attendreRepos (double secondes)
{
    if (! filTravailleur.joinable())
    {
        try
        {
            travail.travailler();
            return true;
        }
        catch (...)
        {
            return false; // cut short: the next step takes it up
        }
    }
    if (! (secondes > 0.0)) // no time to wait (NaN included): the rendezvous would wait for ever
        return false;
    return rendezVous.demanderEtAttendre (secondes);
}

void Moteur::preparer (double frequenceEchantillonnage) noexcept
{
    consignes.poserFrequence (egaliseur.preparer (frequenceEchantillonnage));
}

void Moteur::reinitialiserFiltres() noexcept
{
    egaliseur.reinitialiserFiltres();
}

void Moteur::nommerPiste (std::string nom)
{
    partage.nommerPiste (std::move (nom));
}

void Moteur::restaurer (const Appris& profil)
{
    partage.restaurer (profil);
}

void Moteur::choisirReference (const Reference& reference)
{
    partage.choisirReference (reference);
}

Appris Moteur::profilEnVigueur() const
{
    return partage.profilEnVigueur();
}

Instantane Moteur::copierInstantane (int& generation) const
{
    generation = transmission.derniereGeneration();
    return partage.instantaneCourant();
}

Instantane Moteur::copierInstantane() const
{
    return partage.instantaneCourant();
}
} // namespace matcheq
