// The worker at rest (a correction in force, nothing to do) sleeps long pauses: whatever is
// asked of it then is still done, whether the asking thread wakes it (a restored profile, a
// re-listen) or cannot (a host's automation of the family, written with no wake-up at all).

#include "tests/commun/Attente.h"
#include "tests/commun/Profils.h"

#include "matcheq/Cibles.h"
#include "matcheq/Familles.h"
#include "matcheq/Moteur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace matcheq;

using kit::attendre;

TEST (TravailleurAuRepos, CeQuOnLuiDemandeEstFait)
{
    std::atomic<float> famille { (float) familles::mix }, cible { (float) cibles::rose }, pente { -3.0f };
    Spectre plat;
    plat.fill (-30.0f);

    const struct
    {
        const char* nom;
        std::function<void (Moteur&)> demander;
        std::function<bool (Moteur&, int)> fait; // given the generation before the request
    } cas[] = {
        { "family automated, no wake-up", [&] (Moteur&) { famille.store ((float) familles::voix); },
          [] (Moteur& m, int avant) { return m.partieTransmission().derniereGeneration() > avant; } },
        { "re-listen", [] (Moteur& m) { m.demanderReecoute(); }, [] (Moteur& m, int) { return m.enEcoute(); } },
        { "nothing learned restored", [] (Moteur& m) { m.restaurer (Appris {}); }, [] (Moteur& m, int) { return m.enEcoute(); } },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        famille.store ((float) familles::mix);
        Moteur m;
        m.poserSources (&famille, &cible, &pente);
        m.preparer (48000.0);
        m.restaurer (kit::profilDe (plat));
        ASSERT_TRUE (attendre ([&] { return m.partieTransmission().derniereGeneration() >= 2 && ! m.enEcoute(); }));
        // Past the first second of rest: the worker is in its long pauses.
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        const int avant = m.partieTransmission().derniereGeneration();
        c.demander (m);
        EXPECT_TRUE (attendre ([&] { return c.fait (m, avant); }));
    }
}
