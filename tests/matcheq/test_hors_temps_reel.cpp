// The offline block path, with the engine's own worker thread running as in the plug-in:
// blocks come as fast as the caller can push them, yet every captured sample is analysed
// (even from a block longer than a capture ring), and the block in which the listen ends
// already carries the correction the worker designed.

#include "AideTempsReel.h"

#include <gtest/gtest.h>

using matcheq::Moteur;

namespace
{
struct Ecoute
{
    matcheq::Instantane vu;
    long echantillonFin = -1; ///< end of the block in which the listen ended
};

/** 30 s of stereo noise through `traiterHorsTempsReel` in blocks of `taille` samples. */
Ecoute ecouter (int taille)
{
    Ecoute e;
    Moteur m;
    m.preparer (48000.0);
    const int total = 30 * 48000;
    aide::Bruit bruit;
    auto gauche = bruit.bloc (total), droite = bruit.bloc (total);
    for (int debut = 0; debut < total; debut += taille)
    {
        const int n = std::min (taille, total - debut);
        float* canaux[2] = { gauche.data() + debut, droite.data() + debut };
        const bool ecoutait = m.enEcoute();
        m.traiterHorsTempsReel (canaux, 2, n, 1.0f, false);
        if (ecoutait && ! m.enEcoute())
        {
            e.echantillonFin = debut + n;
            EXPECT_TRUE (m.partieEgaliseur().aRecuDesGains()) << "the listen ended in the block of " << taille
                                                              << " samples from " << debut << " but its correction was not taken there";
        }
    }
    e.vu = m.copierInstantane();
    return e;
}
} // namespace

TEST (HorsTempsReel, RienNeSePerdEtLaCorrectionArriveDansLeBlocDeLaFin)
{
    // A usual block, and one of 300 000 samples: more than twice a capture ring.
    const auto petit = ecouter (512);
    const auto grand = ecouter (300000);
    for (const auto* e : { &petit, &grand })
    {
        EXPECT_GT (e->echantillonFin, 20 * 48000);
        EXPECT_EQ (e->vu.debordements, 0);
        EXPECT_TRUE (e->vu.appris.appris);
        EXPECT_EQ (e->vu.phase, 2);
    }
    // The same audio analysed, sample for sample, whatever the blocks.
    EXPECT_EQ (petit.vu.appris.secondes, grand.vu.appris.secondes);
    EXPECT_EQ (petit.vu.appris.spectre, grand.vu.appris.spectre);
    EXPECT_EQ (petit.vu.appris.largeur, grand.vu.appris.largeur);
}
