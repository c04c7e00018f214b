// Found by the host validation battery: a project saved right after another one was loaded
// came back with nothing learned, now and then. The worker's snapshot, built while it was
// still listening and published after the host had loaded the project, hid the restored
// profile; a save made once the worker had taken the profile over, before its next snapshot,
// then wrote that stale snapshot's empty profile.

#include "commun/AccesMoteur.h"
#include "commun/Profils.h"
#include "commun/AideEcoute.h"

#include <gtest/gtest.h>

using matcheq::AccesMoteur;

TEST (RestaurationEtInstantane, UnInstantanePublieApresUneRestaurationMontreLeProfilRestaure)
{
    aideEcoute::Banc banc;
    matcheq::Moteur& m = *banc.moteur;
    banc.jouer (2.0, aideEcoute::ton (1000, 0.5)); // a fresh instance, listening

    // What the processor's setStateInformation hands over.
    const matcheq::Appris restaure = kit::profilVoixLead();
    m.restaurer (restaure);

    // The listening worker publishes its snapshot (built from what it heard, nothing learned):
    // the profile waiting to be taken over is still the one the snapshot shows.
    AccesMoteur::publierInstantane (AccesMoteur::travailleur (m), true);
    {
        const auto vue = m.copierInstantane();
        EXPECT_TRUE (vue.appris.appris);
        EXPECT_EQ (vue.appris.nom, "Voix lead");
        EXPECT_EQ (vue.appris.spectre, restaure.spectre);
    }

    // Taken over, it stays there.
    EXPECT_TRUE (AccesMoteur::travailleur (m).travailler());
    EXPECT_FALSE (AccesMoteur::restaurationPendante (AccesMoteur::partage (m)));
    const auto vue = banc.instantane();
    EXPECT_TRUE (vue.appris.appris);
    EXPECT_EQ (vue.appris.nom, "Voix lead");
    EXPECT_EQ (vue.phase, 2);
}
