#include "Travailleur.h"
#include "BornesParametres.h"
#include "Cibles.h"
#include "Conception.h"
#include "Durees.h"
#include "Familles.h"
#include "Reconnaissance.h"

#include <algorithm>
#include <cmath>

// The worker's state machine: set-up for a new sample rate, a restored profile taken over,
// re-listen requests, listening with its quarter-second checks, the end of a listen, and
// redesigns after a change of family, target or slope; the design of a correction and its
// publication to the audio thread.
namespace matcheq
{
Travailleur::Travailleur (AnneauxCapture& a, TransmissionGains& t, ValeursPartagees& p, Consignes& c) noexcept
    : anneaux (a), transmission (t), partage (p), consignes (c)
{
}

void Travailleur::reinitialiserEcoute() noexcept
{
    anneaux.abandonner();
    compteurQuart = 0;
    finEcouteEnAttente = false;
    sonCapte = false;
    analyse.reinitialiser();
    anneaux.oublierDebordements();
}

bool Travailleur::travailler()
{
    const double stockee = consignes.frequence();
    if (stockee <= 0.0)
        return false; // nothing to do before the host has prepared the processor
    const double fs = frequenceUtilisable (stockee);

    bool travail = false;

    if (fs != analyse.frequence())
    {
        analyse.preparer (fs);
        reinitialiserEcoute();
        if (appris.appris && appris.aCourbe)
            concevoirEtPublier (durees::fonduRestauration);
        publierInstantane (false);
        travail = true;
    }
    if (conceptionEnAttente)
    {
        // The design of an earlier step was cut short: it is done now.
        concevoirEtPublier (fonduEnAttente);
        publierInstantane (anneaux.enEcoute());
        travail = true;
    }

    Appris pris;
    if (partage.prendreRestauration (pris))
    {
        appris = std::move (pris);
        reinitialiserEcoute();
        if (appris.appris)
        {
            anneaux.ecouter (false);
            reecoute = false;
            phase = phases::appliquee;
            concevoirEtPublier (durees::fonduRestauration);
        }
        else
        {
            // Nothing learned must sound like nothing learned: a correction in force fades out
            // as fast as a restored one would fade in. An engine that never published one keeps
            // its untouched path. What follows is a fresh listen, not a re-listen: no curve
            // stays in force.
            conceptionEnAttente = false;
            if (transmission.derniereGeneration() != 0)
            {
                cloches.gains.fill (0.0f);
                cloches.compensation.fill (0.0f);
                transmission.publier (cloches.gains.data(), cloches.compensation.data(), (float) durees::fonduRestauration, cloches.nbBandes);
            }
            anneaux.ecouter (true);
            reecoute = false;
            phase = phases::attenteSon;
        }
        publierInstantane (false);
        travail = true;
    }

    if (consignes.prendreReecoute())
    {
        // The profile in force, and its correction, stay until the new listen ends.
        reinitialiserEcoute();
        anneaux.ecouter (true);
        reecoute = appris.appris;
        phase = phases::attenteSon;
        publierInstantane (true);
        travail = true;
    }

    if (anneaux.enEcoute() && ! finEcouteEnAttente)
    {
        const std::uint64_t debut = anneaux.debutLecture();
        const std::uint64_t fin = anneaux.finEcriture();
        const double quart = std::max (1.0, std::trunc (0.25 * analyse.frequence()));
        for (std::uint64_t n = debut; n < fin && ! finEcouteEnAttente; ++n)
        {
            // A listen starts at its first sample that is not digital silence: a host runs the
            // plug-in on silence for as long as it likes before a track (a stopped transport,
            // an export's pre-roll), and the analysis and its quarter-second checks must not
            // count from wherever the capture happened to start.
            const float g = anneaux.gauche (n), d = anneaux.droite (n);
            if (! sonCapte && g == 0.0f && d == 0.0f)
                continue;
            sonCapte = true;
            analyse.capterTrame (g, d);
            if ((double) ++compteurQuart >= quart)
            {
                compteurQuart = 0;
                // The frames the analysis holds are read, whatever the check does next: a step
                // cut short never hands them to the analysis twice. Once the listen has heard
                // enough, the frames after this one stay unread: the audio thread stops
                // capturing and the next listen starts by dropping them.
                anneaux.marquerLus (n + 1);
                finEcouteEnAttente = verifierQuart();
            }
        }
        if (! finEcouteEnAttente)
            anneaux.marquerLus (fin);
        if (fin > debut)
            travail = true;
    }
    if (finEcouteEnAttente)
    {
        terminerEcoute();
        travail = true;
    }

    if (Reference choisie; partage.prendreReference (choisie))
    {
        // Choosing or removing a reference designs the correction anew, as a change of target
        // does; before a listen it waits for the listen's end.
        appris.reference = std::move (choisie);
        if (appris.appris)
        {
            appris.aCourbe = false;
            concevoirEtPublier (durees::fonduReglage);
        }
        publierInstantane (anneaux.enEcoute());
        travail = true;
    }

    if (appris.appris)
    {
        int famille = familles::automatique, cible = cibles::rose;
        float pente = (float) bornes::pente.defaut;
        consignes.lireReglages (famille, cible, pente);
        const bool autreCible = cible != appris.cible || (cible == cibles::penteLibre && std::abs (pente - appris.pente) > 0.001f);
        if (famille != appris.famille || autreCible)
        {
            // While a reference is in force the noise target is set aside: a new target or
            // slope is only kept for when the reference is removed.
            const bool redessiner = famille != appris.famille || ! appris.reference.presente;
            appris.famille = famille;
            appris.cible = cible;
            appris.pente = pente;
            if (redessiner)
            {
                appris.aCourbe = false; // the frozen correction is designed anew
                concevoirEtPublier (durees::fonduReglage);
            }
            publierInstantane (anneaux.enEcoute());
            travail = true;
        }
    }

    if (instantaneEnAttente)
    {
        // The snapshot of an earlier step was cut short: it is published now.
        publierInstantane (instantaneDirect);
        travail = true;
    }

    return travail;
}

bool Travailleur::verifierQuart()
{
    const Analyse::MesureSon son = analyse.mesurerSon();
    if (son.secondes >= durees::ecoute || (son.secondes >= durees::ecouteCourte && son.ecoulees >= durees::attenteEcouteCourte))
        return true;
    if (son.secondes > 0.25)
        phase = phases::sonEntendu;
    publierInstantane (true);
    return false;
}

void Travailleur::terminerEcoute()
{
    const Analyse::MesureSon son = analyse.mesurerSon();

    // Quiet cells, well below the sound, tell the background noise.
    std::array<bool, Analyse::nbCases> calmes {};
    double cote = 0, milieu = 0;
    const std::vector<Analyse::Case>& cases = analyse.cellules();
    for (size_t c = 0; c < cases.size() && c < (size_t) Analyse::nbCases; ++c)
    {
        const Analyse::Case& cellule = cases[c];
        if (! (cellule.nombre > 0))
            continue;
        const double niveau = 10.0 * std::log10 (cellule.energie / cellule.nombre);
        calmes[c] = niveau < son.seuil - 8.0 && niveau > -115.0;
        if (son.entendues[c])
        {
            cote += cellule.cote;
            milieu += cellule.milieu;
        }
    }

    Appris nouveau;
    nouveau.appris = true;
    nouveau.secondes = son.secondes;

    double nombre = 0;
    nouveau.spectre = analyse.moyenneCases (son.entendues, nombre);
    nouveau.bruit = analyse.moyenneCases (calmes, nombre);
    nouveau.aBruit = nombre >= 8;
    if (! nouveau.aBruit)
        nouveau.bruit.fill (niveauVide);

    nouveau.coups = mesurerCoups (analyse.histogrammeNombre(), analyse.histogrammeEnergie(), son.seuil);
    nouveau.attaques = analyse.attaques() / std::max (1.0, nouveau.secondes);
    nouveau.largeur = milieu > 0 ? cote / milieu : 0.0;

    reconnaitre (nouveau, partage.piste());

    consignes.lireReglages (nouveau.famille, nouveau.cible, nouveau.pente);
    nouveau.reference = appris.reference; // a chosen reference outlasts a new listen
    nouveau.aCourbe = false;
    nouveau.correction.fill (0.0f);

    // Nothing below fails but the design, which a later step does again if it must.
    appris = std::move (nouveau);
    finEcouteEnAttente = false;
    anneaux.ecouter (false); // the audio thread stops capturing
    reecoute = false;
    phase = phases::appliquee;
    concevoirEtPublier (durees::fonduEcoute); // replaces the old correction when this was a re-listen
    publierInstantane (false);
}

void Travailleur::concevoirEtPublier (double dureeFondu)
{
    conceptionEnAttente = true;
    fonduEnAttente = dureeFondu;
    calculerEtPublier (dureeFondu);
    conceptionEnAttente = false;
}

void Travailleur::calculerEtPublier (double dureeFondu)
{
    // The design is the step that can fail (it allocates): nothing is changed before it is done.
    const Conception c = concevoir (appris, analyse.frequence());
    courbe = c.courbe;
    appris.correction = courbe.correction;
    appris.aCourbe = true;

    cloches = c.cloches;
    familleUtilisee = c.familleUtilisee;
    confianceUtilisee = c.confianceUtilisee;
    transmission.publier (cloches.gains.data(), cloches.compensation.data(), (float) dureeFondu, cloches.nbBandes);
}
} // namespace matcheq
