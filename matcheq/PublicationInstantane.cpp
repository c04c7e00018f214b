#include "Travailleur.h"

#include <cmath>

// The editor's snapshot: built on the worker from its own members, then handed whole to
// `ValeursPartagees`, which holds its lock for that copy only.
namespace matcheq
{
void Travailleur::publierInstantane (bool direct)
{
    // Building and copying the snapshot allocates: should it fail, the next step publishes it.
    instantaneEnAttente = true;
    instantaneDirect = direct;

    Instantane nouveau;
    nouveau.phase = phase;
    nouveau.reecoute = reecoute;

    const Analyse::MesureSon son = analyse.mesurerSon();
    nouveau.secondesSon = anneaux.enEcoute() ? son.secondes : appris.secondes;
    nouveau.secondesEcoulees = son.ecoulees;

    if (direct && son.secondes > 0.25)
    {
        // Live spectrum of what has been heard so far, over the cells that count as sound.
        double nombre = 0;
        nouveau.direct = lisserTiers (analyse.moyenneCases (son.entendues, nombre));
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
    nouveau.debordements = anneaux.debordementsComptes();

    // The track name, and a restored profile not taken over yet, are added under the lock.
    partage.publier (std::move (nouveau));
    instantaneEnAttente = false;
}
} // namespace matcheq
