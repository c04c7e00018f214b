#include "Moteur.h"
#include "Reconnaissance.h"

#include <algorithm>
#include <cmath>

// The worker's state machine: set-up for a new sample rate, a restored profile taken over,
// re-listen requests, listening with its quarter-second checks, the end of a listen, and
// redesigns after a change of family, target or slope.
namespace matcheq
{
namespace
{
/** Raw parameter value, or the fallback while the processor has not handed its pointer over
    (or the value is not a number). */
double lireValeur (const std::atomic<std::atomic<float>*>& pointeur, double parDefaut) noexcept
{
    const std::atomic<float>* valeur = pointeur.load (std::memory_order_acquire);
    if (valeur == nullptr)
        return parDefaut;
    const double v = valeur->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : parDefaut;
}

int choixBorne (double valeur, int dernier) noexcept
{
    return (int) std::clamp (std::round (valeur), 0.0, (double) dernier);
}
} // namespace

bool Moteur::travailler()
{
    const double stockee = frequenceTravail.load();
    if (stockee <= 0.0)
        return false; // nothing to do before the host has prepared the processor
    const double fs = frequenceUtilisable (stockee);

    bool travail = false;

    if (fs != frequenceAnalyse)
    {
        preparerAnalyse (fs);
        frequenceAnalyse = fs;
        reinitialiserEcoute();
        if (appris.appris && appris.aCourbe)
            calculerEtPublier (0.12);
        publierInstantane (false);
        travail = true;
    }

    bool restaure = false;
    Appris pris;
    {
        std::lock_guard<std::mutex> garde (verrou);
        if (restaurationEnAttente)
        {
            pris = apprisRestaure;
            restaurationEnAttente = false;
            restaure = true;
        }
    }
    if (restaure)
    {
        appris = std::move (pris);
        reinitialiserEcoute();
        if (appris.appris)
        {
            ecoute.store (false);
            reecoute = false;
            phase = 2;
            calculerEtPublier (0.12);
        }
        else
        {
            // Nothing learned must sound like nothing learned: a correction in force fades out
            // as fast as a restored one would fade in. An engine that never published one keeps
            // its untouched path.
            if (generation.load (std::memory_order_relaxed) != 0)
            {
                cloches.gains.fill (0.0f);
                cloches.compensation.fill (0.0f);
                publierGains (cloches.gains.data(), cloches.compensation.data(), 0.12f, cloches.nbBandes);
            }
            ecoute.store (true);
            phase = 0;
        }
        publierInstantane (false);
        travail = true;
    }

    if (demandeReecoute.exchange (false))
    {
        // The profile in force, and its correction, stay until the new listen ends.
        reinitialiserEcoute();
        ecoute.store (true);
        reecoute = appris.appris;
        phase = 0;
        publierInstantane (true);
        travail = true;
    }

    if (ecoute.load())
    {
        const std::uint64_t debut = lus.load (std::memory_order_relaxed);
        const std::uint64_t fin = ecrits.load (std::memory_order_acquire);
        const double quart = std::max (1.0, std::trunc (0.25 * frequenceAnalyse));
        const std::uint64_t masque = (std::uint64_t) tailleAnneau - 1;
        bool termine = false;
        for (std::uint64_t n = debut; n < fin && ! termine; ++n)
        {
            capterTrame (anneauGauche[(size_t) (n & masque)], anneauDroit[(size_t) (n & masque)]);
            if ((double) ++compteurQuart >= quart)
            {
                compteurQuart = 0;
                if (verifierQuart())
                {
                    // The frames after this one stay unread: the audio thread stops
                    // capturing and the next listen starts by dropping them.
                    lus.store (n + 1, std::memory_order_release);
                    terminerEcoute();
                    termine = true;
                }
            }
        }
        if (! termine)
            lus.store (fin, std::memory_order_release);
        if (fin > debut)
            travail = true;
    }

    if (appris.appris)
    {
        int famille = 0, cible = 0;
        float pente = -3.0f;
        lireReglages (famille, cible, pente);
        if (famille != appris.famille || cible != appris.cible
            || (cible == 3 && std::abs (pente - appris.pente) > 0.001f))
        {
            appris.famille = famille;
            appris.cible = cible;
            appris.pente = pente;
            appris.aCourbe = false; // the frozen correction is designed anew
            calculerEtPublier (0.8);
            publierInstantane (ecoute.load());
            travail = true;
        }
    }

    return travail;
}

void Moteur::lireReglages (int& famille, int& cible, float& pente) const noexcept
{
    famille = choixBorne (lireValeur (valeurFamille, 0.0), 13);
    cible = choixBorne (lireValeur (valeurCible, 0.0), 3);
    pente = (float) std::clamp (lireValeur (valeurPente, -3.0), -9.0, 3.0);
}

bool Moteur::verifierQuart()
{
    const MesureSon son = mesurerSon();
    if (son.secondes >= 20.0 || (son.secondes >= 8.0 && son.ecoulees >= 60.0))
        return true;
    if (son.secondes > 0.25)
        phase = 1;
    publierInstantane (true);
    return false;
}

void Moteur::terminerEcoute()
{
    const MesureSon son = mesurerSon();

    // Quiet cells, well below the sound, tell the background noise.
    std::array<bool, nbCases> calmes {};
    double cote = 0, milieu = 0;
    for (size_t c = 0; c < cases.size() && c < (size_t) nbCases; ++c)
    {
        const Case& cellule = cases[c];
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
    nouveau.spectre = moyenneCases (son.entendues, nombre);
    nouveau.bruit = moyenneCases (calmes, nombre);
    nouveau.aBruit = nombre >= 8;
    if (! nouveau.aBruit)
        nouveau.bruit.fill (niveauVide);

    nouveau.coups = mesurerCoups (histoNombre, histoEnergie, son.seuil);
    nouveau.attaques = nbAttaques / std::max (1.0, nouveau.secondes);
    nouveau.largeur = milieu > 0 ? cote / milieu : 0.0;

    std::string nom;
    {
        std::lock_guard<std::mutex> garde (verrou);
        nom = nomPiste;
    }
    reconnaitre (nouveau, nom);

    lireReglages (nouveau.famille, nouveau.cible, nouveau.pente);
    nouveau.aCourbe = false;
    nouveau.correction.fill (0.0f);

    appris = std::move (nouveau);
    ecoute.store (false); // the audio thread stops capturing
    reecoute = false;
    phase = 2;
    calculerEtPublier (3.0); // replaces the old correction when this was a re-listen
    publierInstantane (false);
}
} // namespace matcheq
