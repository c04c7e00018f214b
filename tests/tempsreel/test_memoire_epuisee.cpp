// Memory running out on the worker's thread, or on an offline block path that runs the
// worker's step itself: the allocation made to fail is swept over every allocation a step
// makes, one run each, until a run makes no more. Each run must end as a run without the
// failure ends: nothing half-published, nothing captured twice, the host still alive.

#include "commun/AccesMoteur.h"
#include "commun/ControleTempsReel.h"
#include "commun/Profils.h"
#include "commun/Signaux.h"
#include "matcheq/Moteur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace matcheq;

namespace
{
// Longer than a string's inline buffer: every snapshot the worker publishes allocates.
const std::string nomLong = "Voix lead du refrain, deuxième prise";

constexpr long rangMax = 400; // far more allocations than any one step makes

/** Steps of the worker until `fini` holds, or a minute passes. */
template <typename Condition>
bool attendre (Moteur& m, Condition fini)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! fini())
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        (void) m.attendreRepos (5.0);
    }
    return true;
}

bool appliquee (const Moteur& m)
{
    const Instantane i = m.copierInstantane();
    return i.phase == phases::appliquee && i.appris.appris && i.appris.aCourbe && i.cloches.nbBandes > 0;
}

/** What a run ends with, compared between a run with the failure and one without. */
struct Fin
{
    Instantane vu;
    int generation = 0;
};

void comparer (const Fin& attendu, const Fin& obtenu, long rang)
{
    SCOPED_TRACE ("allocation " + std::to_string (rang) + " failed");
    EXPECT_EQ (obtenu.generation, attendu.generation) << "a correction published twice, or not at all";
    EXPECT_EQ (obtenu.vu.phase, attendu.vu.phase);
    EXPECT_EQ (obtenu.vu.reecoute, attendu.vu.reecoute);
    EXPECT_EQ (obtenu.vu.appris.spectre, attendu.vu.appris.spectre) << "frames analysed twice or lost";
    EXPECT_EQ (obtenu.vu.appris.secondes, attendu.vu.appris.secondes);
    EXPECT_EQ (obtenu.vu.appris.famille, attendu.vu.appris.famille);
    EXPECT_EQ (obtenu.vu.cloches.gains, attendu.vu.cloches.gains);
    EXPECT_EQ (obtenu.vu.courbe.correction, attendu.vu.courbe.correction);
    EXPECT_EQ (obtenu.vu.nomPiste, nomLong);
}

/** Waits until `m` applies a correction and a snapshot cut short has been published by a later
    step, withdraws the failure asked for, and returns how the run ended and whether that
    allocation was made (and failed). */
std::pair<Fin, bool> finir (Moteur& m)
{
    EXPECT_TRUE (attendre (m, [&] { return appliquee (m); }));
    (void) m.attendreRepos (5.0);
    const bool echoue = ! controle::echecEnAttente();
    controle::echouerAilleurs (0);
    Fin f;
    f.vu = m.copierInstantane (f.generation);
    return { f, echoue };
}

/** Runs `scenario` (which returns how it ended and whether the allocation asked to fail did)
    once without a failure, then once for each allocation of its steps made to fail, until a run
    makes no more allocations than that: each run must end as the first. */
template <typename Scenario>
void balayer (Scenario scenario)
{
    const Fin attendu = scenario (0).first;
    ASSERT_EQ (attendu.vu.phase, phases::appliquee);
    long rang = 1;
    for (; rang <= rangMax; ++rang)
    {
        const auto [fin, echoue] = scenario (rang);
        comparer (attendu, fin, rang);
        if (! echoue)
            break;
    }
    EXPECT_GT (rang, 1) << "the steps never allocated: nothing was made to fail";
    EXPECT_LE (rang, rangMax);
}

/** Stereo pink noise, the same for every run. */
struct Rose
{
    std::vector<float> gauche, droite;
    explicit Rose (int n) : gauche ((size_t) n), droite ((size_t) n)
    {
        kit::Alea a (7), b (7, 2);
        kit::FiltreRose fg, fd;
        for (int i = 0; i < n; ++i)
        {
            gauche[(size_t) i] = (float) fg (a.blanc());
            droite[(size_t) i] = (float) fd (b.blanc());
        }
    }
};

/** Feeds a copy of `rose` from `debut` to `fin` through the offline path in blocks of 4096. */
void jouer (Moteur& m, const Rose& rose, int debut, int fin)
{
    for (int i = debut; i < fin; i += 4096)
    {
        const int n = std::min (4096, fin - i);
        std::vector<float> g (rose.gauche.begin() + i, rose.gauche.begin() + i + n);
        std::vector<float> d (rose.droite.begin() + i, rose.droite.begin() + i + n);
        float* canaux[2] = { g.data(), d.data() };
        m.traiterHorsTempsReel (canaux, 2, n, 1.0f, false);
    }
}
} // namespace

TEST (MemoireEpuisee, LeTravailleurReprendUneRestaurationInterrompue)
{
    if (! controle::actif())
        GTEST_SKIP() << "allocation functions belong to the sanitizer in this build";

    // A restored profile: the worker takes it over, designs its correction and publishes it.
    const auto restaurer = [] (long rang) {
        Moteur m;
        m.nommerPiste (nomLong);
        m.preparer (48000.0);
        EXPECT_TRUE (m.attendreRepos (60.0)); // the set-up for the rate is done before any failure
        controle::echouerAilleurs (rang);
        m.restaurer (kit::profilVoixLead());
        return finir (m);
    };

    balayer (restaurer);
}

TEST (MemoireEpuisee, LeTravailleurReprendUneFinDEcouteInterrompue)
{
    if (! controle::actif())
        GTEST_SKIP() << "allocation functions belong to the sanitizer in this build";

    // A listen of pink noise through the offline path; the failure is armed just before the
    // listen has heard enough, so that it falls in its last checks, its end and its design.
    const int total = 24 * 48000, armement = (int) (19.5 * 48000) / 4096 * 4096;
    const Rose rose (total);
    const auto ecouter = [&] (long rang) {
        Moteur m;
        m.nommerPiste (nomLong);
        m.preparer (48000.0);
        jouer (m, rose, 0, armement);
        controle::echouerAilleurs (rang);
        jouer (m, rose, armement, total);
        return finir (m);
    };

    balayer (ecouter);
}

TEST (MemoireEpuisee, UnBlocHorsLigneInterrompuNEstCaptureQuUneFois)
{
    if (! controle::actif())
        GTEST_SKIP() << "allocation functions belong to the sanitizer in this build";

    // Without a worker thread the offline block path runs the worker's step itself; here that
    // step fails in the middle of a block longer than a ring. The rest of the block is then
    // captured as in real time: after the frames already handed over, never from the start.
    // The samples count the frames, so the rings tell which frame went where.
    for (const long rang : { 1L, 2L, 3L })
    {
        SCOPED_TRACE (rang);
        Moteur m = AccesMoteur::sansTravailleur();
        m.nommerPiste (nomLong);
        m.preparer (48000.0);
        const int n = 2 * AnneauxCapture::tailleAnneau;
        std::vector<float> rampe ((size_t) n);
        for (int i = 0; i < n; ++i)
            rampe[(size_t) i] = (float) (i + 1) * 1e-6f;
        std::vector<float> copie = rampe;
        float* canaux[2] = { rampe.data(), copie.data() };

        float un[1] = { 0.0f };
        float* canal[1] = { un };
        m.traiterHorsTempsReel (canal, 1, 1, 1.0f, false); // the set-up step, before any failure
        const std::uint64_t avant = AccesMoteur::nbEcrits (AccesMoteur::anneaux (m));

        controle::echouerIci (rang);
        EXPECT_NO_THROW (m.traiterHorsTempsReel (canaux, 2, n, 1.0f, false));
        const bool echoue = ! controle::echecEnAttente();
        controle::echouerIci (0);
        ASSERT_TRUE (echoue) << "the step made no allocation";

        // Every frame the rings took is the block's frame at that place.
        const auto& anneaux = AccesMoteur::anneaux (m);
        for (std::uint64_t k = anneaux.debutLecture(); k < AccesMoteur::nbEcrits (anneaux); ++k)
            ASSERT_EQ (anneaux.gauche (k), (float) (k - avant + 1) * 1e-6f) << "frame " << k - avant << " captured out of place";
        EXPECT_GT (AccesMoteur::nbEcrits (anneaux), avant + (std::uint64_t) AnneauxCapture::tailleAnneau);
    }
}
