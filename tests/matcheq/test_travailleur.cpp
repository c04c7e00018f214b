#include "commun/AideEcoute.h"
#include "commun/AideTempsReel.h"
#include "commun/AccesMoteur.h"
#include "commun/Profils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using matcheq::AccesMoteur;

using aideEcoute::Banc;
using aideEcoute::Source;
using matcheq::Moteur;

namespace
{
/** A tone while `t` (seconds of captured audio) lies in one of the spans, silence elsewhere. */
Source tonPendant (std::vector<std::pair<double, double>> spans, double frequence = 1000.0)
{
    const auto ton = aideEcoute::ton (frequence, 0.5);
    return [=] (std::uint64_t n) {
        const double t = (double) n / 48000.0;
        for (const auto& [debut, fin] : spans)
            if (t >= debut && t < fin)
                return ton (n);
        return std::make_pair (0.0f, 0.0f);
    };
}

/** The three parameters the processor hands to the engine. */
struct Reglages
{
    std::atomic<float> famille { 0.0f }, cible { 0.0f }, pente { -3.0f };
    explicit Reglages (Moteur& m)
    {
        m.poserSources (&famille, &cible, &pente);
    }
};

int pointLePlusFort (const matcheq::Spectre& s)
{
    return (int) (std::max_element (s.begin(), s.end()) - s.begin());
}

/** A bench that has finished one listen of a 100 Hz tone. */
void ecouterJusquAuBout (Banc& banc, double frequence = 100.0)
{
    banc.jouer (21.0, aideEcoute::ton (frequence, 0.5));
    ASSERT_FALSE (banc.moteur->enEcoute());
}
} // namespace

TEST (Travailleur, RienAvantQueLHotePrepare)
{
    Moteur m = AccesMoteur::sansTravailleur();
    std::vector<float> capte (1000, 0.0f);
    capte[0] = 0.5f;
    AccesMoteur::anneaux (m).ecrire (capte.data(), capte.data(), 1000);
    EXPECT_FALSE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), 0u);
    EXPECT_EQ (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m)).frequence(), 0.0);
    EXPECT_EQ (m.copierInstantane().secondesSon, 0.0);
    EXPECT_FALSE (m.copierInstantane().aDirect);
}

TEST (Travailleur, PreparationPuisAttente)
{
    Moteur m = AccesMoteur::sansTravailleur();
    const std::vector<float> capte (5000, 0.0f);
    AccesMoteur::anneaux (m).ecrire (capte.data(), capte.data(), 5000); // audio captured before the set-up is dropped
    AccesMoteur::consignes (m).poserFrequence (48000.0);
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), 5000u);
    EXPECT_EQ (AccesMoteur::tailleTrame (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 8192);
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 0);
    EXPECT_TRUE (m.enEcoute());
    EXPECT_FALSE (m.copierInstantane().aDirect);

    // With no audio, nothing advances and no step reports work.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::tramesAnalysees (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 0.0);
    EXPECT_EQ (AccesMoteur::quartEnCours (AccesMoteur::travailleur (m)), 0u);
}

TEST (Travailleur, VingtSecondesDUnTonGrave)
{
    Banc banc;
    const int generation = AccesMoteur::transmission (*banc.moteur).derniereGeneration();
    banc.jouer (25.0, aideEcoute::ton (100, 0.5));
    Moteur& m = *banc.moteur;

    // The tone's first sample is 0, digital silence: the listen starts at the second. Its
    // 235th counted frame (20.05 s of sound) is analysed at frame 966 657; the next
    // quarter-second check, at frame 972 001, ends the listen and leaves the rest unread.
    // By then a 236th frame has been analysed (at frame 970 753).
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), 972001u);
    EXPECT_GT (AccesMoteur::nbEcrits (AccesMoteur::anneaux (m)), AccesMoteur::nbLus (AccesMoteur::anneaux (m)));
    EXPECT_FALSE (m.enEcoute());
    EXPECT_FALSE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), 972001u);

    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
    EXPECT_FALSE (AccesMoteur::enReecoute (AccesMoteur::travailleur (m)));
    const matcheq::Appris& a = AccesMoteur::profilAppris (AccesMoteur::travailleur (m));
    EXPECT_TRUE (a.appris);
    EXPECT_NEAR (a.secondes, 236 * 4096 / 48000.0, 1e-9);
    EXPECT_TRUE (pointLePlusFort (a.spectre) == 13 || pointLePlusFort (a.spectre) == 14);
    EXPECT_FALSE (a.aBruit);
    EXPECT_EQ (a.bruit[30], matcheq::niveauVide);

    // A steady tone: no punch, one attack at its onset, no width, all low end.
    EXPECT_NEAR (a.coups, 0.0, 0.1);
    EXPECT_DOUBLE_EQ (a.attaques, 1.0 / a.secondes);
    EXPECT_EQ (a.largeur, 0.0);
    EXPECT_GT (a.grave, 0.99);
    EXPECT_EQ (a.reconnue, 5);
    EXPECT_DOUBLE_EQ (a.confiance, 0.65);
    EXPECT_EQ (a.source, 2);
    EXPECT_EQ (a.famille, 0);
    EXPECT_EQ (a.cible, 0);
    EXPECT_EQ (a.pente, -3.0f);

    // The correction is designed and handed to the audio thread with a 3 s fade.
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + 2);
    EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 3.0f);

    const auto vue = banc.instantane();
    EXPECT_EQ (vue.phase, 2);
    EXPECT_EQ (vue.secondesSon, a.secondes);
    EXPECT_TRUE (vue.appris.appris);
    EXPECT_TRUE (vue.aDirect);
    EXPECT_EQ (vue.direct, AccesMoteur::courbeConcue (AccesMoteur::travailleur (m)).lisse);
}

TEST (Travailleur, FinDEcouteSelonLeTempsEcoule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto avecNaN = [nan, ton = aideEcoute::ton (1000, 0.5)] (std::uint64_t n) {
        return n >= 240000 && n < 240100 ? std::make_pair (nan, nan) : ton (n);
    };
    const struct
    {
        const char* nom;
        Source source;
        double duree, finMin, finMax; // end of the listen, seconds of captured audio
    } cas[] = {
        // 20 s of sound are reached in the second burst, well before the 60 s mark.
        { "10 s, 30 s de silence, 10 s", tonPendant ({ { 0, 10 }, { 40, 50 } }), 60, 49.8, 50.6 },
        // 10 s of sound (8 s at least) and 60 s since the first loud frame: frame 705, whose
        // check comes at frame 2 892 001 (the listen starts at the tone's second sample).
        { "10 s puis silence", tonPendant ({ { 0, 10 } }), 70, 2892001 / 48000.0, 2892001 / 48000.0 },
        // A NaN burst costs a couple of frames; the listen goes on.
        { "20 s avec NaN", avecNaN, 25, 20.25, 20.6 },
    };
    for (const auto& c : cas)
    {
        Banc banc;
        banc.jouer (c.duree, c.source);
        Moteur& m = *banc.moteur;
        EXPECT_FALSE (m.enEcoute()) << c.nom;
        EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2) << c.nom;
        const double fin = (double) AccesMoteur::nbLus (AccesMoteur::anneaux (m)) / 48000.0;
        EXPECT_GE (fin, c.finMin - 1e-9) << c.nom;
        EXPECT_LE (fin, c.finMax + 1e-9) << c.nom;
    }
}

TEST (Travailleur, CinqSecondesNeSuffisentJamais)
{
    Banc banc;
    banc.jouer (70.0, tonPendant ({ { 0, 5 } })); // well past the 60 s mark
    Moteur& m = *banc.moteur;
    EXPECT_TRUE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 1);
    EXPECT_FALSE (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).appris);
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), AccesMoteur::nbEcrits (AccesMoteur::anneaux (m)));

    const auto vue = banc.instantane();
    EXPECT_EQ (vue.phase, 1);
    EXPECT_NEAR (vue.secondesSon, 5.0, 0.3);
    EXPECT_NEAR (vue.secondesEcoulees, 70.0 - 0.3, 0.3);
    EXPECT_TRUE (vue.aDirect); // the live spectrum of what was heard
}

TEST (Travailleur, PhasesEtSpectreEnDirect)
{
    Banc banc;
    // One sample more than a quarter second: the tone's first sample, 0, does not count.
    banc.jouer (0.25 + 1 / 48000.0, aideEcoute::ton (1000, 0.5));
    auto vue = banc.instantane();
    EXPECT_EQ (vue.phase, 0); // one frame so far: 0.085 s of sound
    EXPECT_FALSE (vue.aDirect);

    banc.jouer (0.75, aideEcoute::ton (1000, 0.5));
    vue = banc.instantane();
    EXPECT_EQ (vue.phase, 1);
    EXPECT_TRUE (vue.aDirect);
    EXPECT_NEAR (vue.secondesSon, 10 * 4096 / 48000.0, 1e-9);
    EXPECT_GT (vue.secondesEcoulees, 0.7);
    EXPECT_EQ (pointLePlusFort (vue.direct), 34); // 1016 Hz

    // Silence does not take the phase back.
    banc.jouer (5.0, aideEcoute::silence());
    EXPECT_EQ (banc.instantane().phase, 1);
}

TEST (Travailleur, NomDePiste)
{
    const struct
    {
        const char* nom;
        int famille;
        int source;
        bool note;
    } cas[] = {
        { "Kick 01", 1, 1, false },
        { "Hi-Hat", 5, 2, true }, // a hi-hat that is all low end: the sound wins
        { "", 5, 2, false },
    };
    for (const auto& c : cas)
    {
        Banc banc;
        banc.moteur->nommerPiste (c.nom);
        ecouterJusquAuBout (banc);
        const auto vue = banc.instantane();
        EXPECT_EQ (vue.appris.reconnue, c.famille) << c.nom;
        EXPECT_EQ (vue.appris.source, c.source) << c.nom;
        EXPECT_EQ (vue.appris.nom, c.nom);
        EXPECT_EQ (vue.nomPiste, c.nom);
        EXPECT_EQ (! vue.appris.note.empty(), c.note) << c.nom;
    }
}

TEST (Travailleur, ReecouteGardeLAncienneCorrection)
{
    Banc banc;
    ecouterJusquAuBout (banc, 100.0);
    Moteur& m = *banc.moteur;
    const int generation = AccesMoteur::transmission (m).derniereGeneration();
    const auto ancien = AccesMoteur::profilAppris (AccesMoteur::travailleur (m));

    m.demanderReecoute();
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_FALSE (AccesMoteur::reecouteDemandee (AccesMoteur::consignes (m)));
    EXPECT_TRUE (m.enEcoute());
    EXPECT_TRUE (AccesMoteur::enReecoute (AccesMoteur::travailleur (m)));
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 0);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation); // nothing new for the audio thread
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).spectre, ancien.spectre);
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), AccesMoteur::nbEcrits (AccesMoteur::anneaux (m)));
    auto vue = banc.instantane();
    EXPECT_TRUE (vue.reecoute);
    EXPECT_EQ (vue.phase, 0);
    EXPECT_FALSE (vue.aDirect);
    EXPECT_EQ (vue.secondesSon, 0.0);
    EXPECT_TRUE (vue.appris.appris);

    // While the new listen runs, the old profile stays and a design of it stays in force.
    banc.jouer (10.0, aideEcoute::ton (2000, 0.5));
    EXPECT_TRUE (banc.instantane().reecoute);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation);

    banc.jouer (11.0, aideEcoute::ton (2000, 0.5));
    EXPECT_FALSE (m.enEcoute());
    EXPECT_FALSE (AccesMoteur::enReecoute (AccesMoteur::travailleur (m)));
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + 2);
    EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 3.0f);
    EXPECT_EQ (pointLePlusFort (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).spectre), 40); // 2032 Hz
    vue = banc.instantane();
    EXPECT_FALSE (vue.reecoute);
    EXPECT_EQ (vue.phase, 2);
}

TEST (Travailleur, EtatSansProfilPendantUneReecoute)
{
    // A re-listen runs when a project with nothing learned is loaded: the curve in force fades
    // out and what follows is a fresh listen, which the snapshot must say.
    Banc banc;
    ecouterJusquAuBout (banc, 100.0);
    Moteur& m = *banc.moteur;
    m.demanderReecoute();
    ASSERT_TRUE (AccesMoteur::travailleur (m).travailler());
    ASSERT_TRUE (banc.instantane().reecoute);

    m.restaurer (matcheq::Appris {});
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_TRUE (m.enEcoute());
    EXPECT_FALSE (AccesMoteur::enReecoute (AccesMoteur::travailleur (m)));
    const auto vue = banc.instantane();
    EXPECT_FALSE (vue.reecoute) << "a re-listen with no curve in force";
    EXPECT_EQ (vue.phase, 0);
    EXPECT_FALSE (vue.appris.appris);

    // The listen that follows ends as a first one does.
    ecouterJusquAuBout (banc);
    EXPECT_FALSE (banc.instantane().reecoute);
    EXPECT_EQ (banc.instantane().phase, 2);
}

TEST (Travailleur, ReecouteEnCoursDEcouteRepartDeZero)
{
    Banc banc;
    banc.jouer (5.0, aideEcoute::ton (1000, 0.5));
    Moteur& m = *banc.moteur;
    ASSERT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 1);
    m.demanderReecoute();
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_FALSE (AccesMoteur::enReecoute (AccesMoteur::travailleur (m))); // there was nothing to keep
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 0);
    EXPECT_EQ (AccesMoteur::tramesAnalysees (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 0.0);
    EXPECT_EQ (banc.instantane().secondesSon, 0.0);
}

TEST (Travailleur, ChangementsDeReglages)
{
    Banc banc;
    Moteur& m = *banc.moteur;
    Reglages reglages (m);
    ecouterJusquAuBout (banc);

    const struct
    {
        float famille, cible, pente;
        bool refait;
        int familleAttendue, cibleAttendue;
    } etapes[] = {
        { 0, 0, -5.0f, false, 0, 0 }, // the slope only matters for the free target
        { 0, 3, -5.0f, true, 0, 3 },
        { 0, 3, -5.0005f, false, 0, 3 }, // within 0.001 dB/oct
        { 0, 3, -5.5f, true, 0, 3 },
        { 0, 3, -20.0f, true, 0, 3 },    // read as −9
        { 0, 3, -30.0f, false, 0, 3 },   // still −9
        { 2.5f, 3, -30.0f, true, 3, 3 }, // halves round away from zero
        { 3.4f, 3, -30.0f, false, 3, 3 },
        { 40, 3, -30.0f, true, 13, 3 },
        { 13, 7, -30.0f, false, 13, 3 },
        { 13, -1, -30.0f, true, 13, 0 },
        { 13, std::numeric_limits<float>::quiet_NaN(), -30.0f, false, 13, 0 }, // not a number: the default target
    };
    for (const auto& e : etapes)
    {
        reglages.famille.store (e.famille);
        reglages.cible.store (e.cible);
        reglages.pente.store (e.pente);
        const int generation = AccesMoteur::transmission (m).derniereGeneration();
        EXPECT_EQ (AccesMoteur::travailleur (m).travailler(), e.refait) << e.famille << " " << e.cible << " " << e.pente;
        EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + (e.refait ? 2 : 0));
        EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).famille, e.familleAttendue);
        EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).cible, e.cibleAttendue);
        if (e.refait)
        {
            EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 0.8f);
            EXPECT_EQ (banc.instantane().appris.famille, e.familleAttendue);
        }
    }
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).pente, -9.0f);
    EXPECT_FALSE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);

    // The processor's pointers missing read as Auto, pink, −3.
    m.poserSources (nullptr, nullptr, nullptr);
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).famille, 0);
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).cible, 0);
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).pente, -3.0f);
}

TEST (Travailleur, ReglagesSansProfilNeFontRien)
{
    Banc banc;
    Reglages reglages (*banc.moteur);
    reglages.famille.store (4);
    const int generation = AccesMoteur::transmission (*banc.moteur).derniereGeneration();
    EXPECT_FALSE (AccesMoteur::travailleur (*banc.moteur).travailler());
    EXPECT_EQ (AccesMoteur::transmission (*banc.moteur).derniereGeneration(), generation);
}

TEST (Travailleur, ProfilRestaure)
{
    Banc banc;
    Moteur& m = *banc.moteur;
    banc.jouer (3.0, aideEcoute::ton (1000, 0.5));
    const std::vector<float> enAttente (100, 0.0f);
    AccesMoteur::anneaux (m).ecrire (enAttente.data(), enAttente.data(), 100); // audio waiting is dropped by the hand-over

    m.restaurer (kit::profilVoixLead());
    const int generation = AccesMoteur::transmission (m).derniereGeneration();
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_FALSE (AccesMoteur::restaurationPendante (AccesMoteur::partage (m)));
    EXPECT_FALSE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
    EXPECT_EQ (AccesMoteur::nbLus (AccesMoteur::anneaux (m)), AccesMoteur::nbEcrits (AccesMoteur::anneaux (m)));
    EXPECT_EQ (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).nom, "Voix lead");
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + 2);
    EXPECT_NEAR (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 0.12f, 1e-7);
    const auto vue = banc.instantane();
    EXPECT_EQ (vue.phase, 2);
    EXPECT_EQ (vue.secondesSon, 20.5);
    EXPECT_EQ (vue.appris.nom, "Voix lead");
    EXPECT_EQ (vue.appris.reconnue, 6);

    // A profile that never learned anything starts a listen instead.
    m.restaurer (matcheq::Appris {});
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_TRUE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 0);
    EXPECT_FALSE (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).appris);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + 4) << "the restored correction in force fades out";
    ecouterJusquAuBout (banc);
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
}

TEST (Travailleur, FrequenceHorsBornesAnalyseeCommeQuaranteHuitKilohertz)
{
    // Whatever rate reaches the worker, it analyses at a rate audio can have, and a listen of
    // 20 s of sound ends.
    const double cas[] = { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           768001.0, 1.0e12, 1000.0 };
    for (const double fs : cas)
    {
        SCOPED_TRACE (fs);
        Banc banc (fs);
        Moteur& m = *banc.moteur;
        ASSERT_EQ (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m)).frequence(), 48000.0);
        EXPECT_EQ (AccesMoteur::tailleTrame (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 8192);
        EXPECT_EQ (AccesMoteur::tailleBlocNiveau (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 480);
        EXPECT_FALSE (AccesMoteur::travailleur (m).travailler()) << "the same rate prepares nothing again";
        ecouterJusquAuBout (banc);
        EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
        EXPECT_GE (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).secondes, 20.0);
    }
}

TEST (Travailleur, RestaurerRienDApprisSonneCommeRienDAppris)
{
    // A state with nothing learned, restored onto an engine that corrects (another take of the
    // project, a preset) and onto one that never did.
    const auto restaurerRien = [] (Moteur& m) { m.restaurer (matcheq::Appris {}); };
    const auto memeSon = [] (const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    };

    for (const bool corrige : { true, false })
    {
        SCOPED_TRACE (corrige ? "correcting" : "fresh");
        Banc banc;
        Moteur& m = *banc.moteur;
        aide::Bruit bruit;
        int nbBandes = 0;
        if (corrige)
        {
            // White noise, far from the pink target: a correction well away from flat.
            banc.jouer (21.0, [bruitEcoute = aide::Bruit {}] (std::uint64_t) mutable {
                const float x = bruitEcoute();
                return std::make_pair (x, x);
            });
            ASSERT_FALSE (m.enEcoute());
            nbBandes = AccesMoteur::clochesConcues (AccesMoteur::travailleur (m)).nbBandes;
            ASSERT_GT (nbBandes, 0);
            aide::avancer (m, 4 * 48000); // the 3 s fade-in, done
            auto entree = bruit.bloc (4800);
            auto g = entree, d = entree;
            aide::traiter (m, g, d, 480);
            ASSERT_FALSE (memeSon (g, entree)) << "no correction in force";
        }

        restaurerRien (m);
        const int generation = AccesMoteur::transmission (m).derniereGeneration();
        EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
        EXPECT_TRUE (m.enEcoute());
        EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 0);
        EXPECT_FALSE (banc.instantane().appris.appris);
        if (corrige)
        {
            // Flat bells and no compensation, with the short fade.
            EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation + 2);
            EXPECT_NEAR (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 0.12f, 1e-7);
            EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).nbBandes, nbBandes);
            aide::Gains gains {};
            aide::Table compensation {};
            for (int i = 0; i < matcheq::nbCloches; ++i)
                gains[(size_t) i] = AccesMoteur::derniersGains (AccesMoteur::transmission (m)).gains[i];
            for (int e = 0; e < matcheq::nbCompensations; ++e)
                compensation[(size_t) e] = AccesMoteur::derniersGains (AccesMoteur::transmission (m)).compensation[e];
            EXPECT_EQ (gains, aide::Gains {});
            EXPECT_EQ (compensation, aide::Table {});
        }
        else
            EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation) << "nothing to fade out";

        // Past the short fade, the sound passes as it came.
        aide::avancer (m, 6000);
        const auto entree = bruit.bloc (48000);
        auto g = entree, d = entree;
        aide::traiter (m, g, d, 480);
        EXPECT_TRUE (memeSon (g, entree));
        EXPECT_TRUE (memeSon (d, entree));
    }
}

TEST (Travailleur, ChangementDeFrequencePendantLEcoute)
{
    Banc banc;
    Moteur& m = *banc.moteur;
    banc.jouer (5.0, aideEcoute::ton (1000, 0.5));
    ASSERT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 1);
    const int generation = AccesMoteur::transmission (m).derniereGeneration();

    AccesMoteur::consignes (m).poserFrequence (44100.0);
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m)).frequence(), 44100.0);
    EXPECT_EQ (AccesMoteur::tailleBlocNiveau (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 441);
    EXPECT_TRUE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::tramesAnalysees (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 0.0);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), generation); // no profile, nothing to redesign
    EXPECT_EQ (banc.instantane().secondesSon, 0.0);

    // The count starts over at the new rate: 20 s of sound are needed from here.
    banc.jouer (19.0, aideEcoute::ton (1000, 0.5, 44100.0));
    EXPECT_TRUE (m.enEcoute());
    banc.jouer (2.0, aideEcoute::ton (1000, 0.5, 44100.0));
    EXPECT_FALSE (m.enEcoute());
    EXPECT_GE (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).secondes, 20.0);

    // Once applied, a new rate re-fits the frozen correction with a short fade.
    const int avant = AccesMoteur::transmission (m).derniereGeneration();
    AccesMoteur::consignes (m).poserFrequence (96000.0);
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_EQ (AccesMoteur::tailleTrame (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))), 16384);
    EXPECT_FALSE (m.enEcoute());
    EXPECT_EQ (AccesMoteur::phaseCourante (AccesMoteur::travailleur (m)), 2);
    ASSERT_TRUE (AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).aCourbe);
    EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), avant + 2);
    EXPECT_NEAR (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 0.12f, 1e-7);
    const auto vue = banc.instantane();
    EXPECT_EQ (vue.secondesSon, AccesMoteur::profilAppris (AccesMoteur::travailleur (m)).secondes);
    EXPECT_TRUE (vue.aDirect);
}

TEST (Travailleur, DebordementsMontresPuisEffaces)
{
    Banc banc;
    Moteur& m = *banc.moteur;
    banc.jouer (1.0, aideEcoute::ton (1000, 0.5));
    // Three blocks the audio thread could not fit: the rings full, three more frames came.
    const std::vector<float> plein ((size_t) matcheq::AnneauxCapture::tailleAnneau, 0.0f);
    AccesMoteur::anneaux (m).ecrire (plein.data(), plein.data(), matcheq::AnneauxCapture::tailleAnneau);
    for (int i = 0; i < 3; ++i)
        AccesMoteur::anneaux (m).ecrire (plein.data(), plein.data(), 1);
    AccesMoteur::travailleur (m).travailler(); // and the worker drained them
    banc.jouer (1.0, aideEcoute::ton (1000, 0.5));
    EXPECT_EQ (banc.instantane().debordements, 3);
    EXPECT_EQ (banc.instantane().phase, 1); // the listen carries on

    m.demanderReecoute();
    AccesMoteur::travailleur (m).travailler();
    EXPECT_EQ (AccesMoteur::anneaux (m).debordementsComptes(), 0);
    EXPECT_EQ (banc.instantane().debordements, 0);
}
