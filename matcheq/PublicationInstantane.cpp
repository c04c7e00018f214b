#include "Moteur.h"

#include <cmath>

// The editor's snapshot: built on the worker from its own members, then copied whole into
// `instantane` under `verrou`, which is held for that copy only.
namespace matcheq
{
void Moteur::publierInstantane (bool direct)
{
    Instantane nouveau;
    nouveau.phase = phase;
    nouveau.reecoute = reecoute;

    const MesureSon son = mesurerSon();
    nouveau.secondesSon = ecoute.load() ? son.secondes : appris.secondes;
    nouveau.secondesEcoulees = son.ecoulees;

    if (direct && son.secondes > 0.25)
    {
        // Live spectrum of what has been heard so far, over the cells that count as sound.
        double nombre = 0;
        nouveau.direct = lisserTiers (moyenneCases (son.entendues, nombre));
        nouveau.aDirect = true;
    }
    else if (! direct && appris.appris)
    {
        nouveau.direct = courbe.lisse;
        nouveau.aDirect = true;
    }

    nouveau.appris = appris;
    nouveau.courbe = courbe;
    nouveau.cloches = cloches;
    nouveau.familleUtilisee = familleUtilisee;
    nouveau.confianceUtilisee = confianceUtilisee;
    nouveau.debordements = debordements.load();

    std::lock_guard<std::mutex> garde (verrou);
    nouveau.nomPiste = nomPiste;
    // A profile restored from a saved state that this worker has not taken over yet stays the
    // one the snapshot shows: this snapshot may have been built before it arrived, and a save
    // made after the worker takes it over (and before its next snapshot) reads it from here.
    if (restaurationEnAttente)
        nouveau.appris = apprisRestaure;
    instantane = std::move (nouveau);
}
} // namespace matcheq
