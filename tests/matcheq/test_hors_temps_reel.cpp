// The offline block path, with the engine's own worker thread running as in the plug-in:
// blocks come as fast as the caller can push them, yet every captured sample is analysed
// (even from a block longer than a capture ring), and the block in which the listen ends
// already carries the correction the worker designed; and whatever digital silence the host
// runs before the track, the render of the track is the same.

#include "commun/AideTempsReel.h"
#include "commun/AccesMoteur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
            EXPECT_TRUE (matcheq::AccesMoteur::aRecuDesGains (matcheq::AccesMoteur::egaliseur (m))) << "the listen ended in the block of " << taille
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

TEST (HorsTempsReel, LeSilenceJoueAvantLaPisteNeChangeRienASonRendu)
{
    // A DAW runs the plug-in on digital silence before a track for as long as it likes: its
    // transport stopped between the insertion and an export (real-time cycles, as many as the
    // clock allows), then the export's pre-roll (offline). The listen counts from the track's
    // first sample: the learned profile and every sample of the render are the same.
    struct Cas
    {
        int tempsReel, horsLigne; ///< blocks of silence before the track, in each mode
    };
    const Cas cas[] = { { 0, 0 }, { 0, 1 }, { 0, 47 }, { 13, 375 } };

    constexpr int bloc = 256, total = 22 * 48000;
    std::vector<float> piste[2];
    for (int c = 0; c < 2; ++c)
    {
        kit::BruitRose bruit (kit::Alea (4242u, (std::uint32_t) c), kit::Resonance (48000.0, 1000.0, 8.0));
        for (int i = 0; i < total; ++i)
            piste[c].push_back ((float) bruit());
    }

    std::vector<float> reference[2];
    matcheq::Appris appris;
    for (const auto& k : cas)
    {
        Moteur m;
        m.preparer (48000.0);
        std::vector<float> silence (bloc, 0.0f);
        for (int b = 0; b < k.tempsReel + k.horsLigne; ++b)
        {
            std::vector<float> g = silence, d = silence;
            float* canaux[2] = { g.data(), d.data() };
            if (b < k.tempsReel)
                m.traiter (canaux, 2, bloc, 1.0f, false);
            else
                m.traiterHorsTempsReel (canaux, 2, bloc, 1.0f, false);
        }
        std::vector<float> rendu[2] = { piste[0], piste[1] };
        for (int debut = 0; debut < total; debut += bloc)
        {
            float* canaux[2] = { rendu[0].data() + debut, rendu[1].data() + debut };
            m.traiterHorsTempsReel (canaux, 2, std::min (bloc, total - debut), 1.0f, false);
        }

        const auto vu = m.copierInstantane();
        ASSERT_TRUE (vu.appris.appris) << "no listen ended within the track";
        ASSERT_NE (rendu[0], piste[0]) << "no correction within the track";
        if (reference[0].empty())
        {
            reference[0] = rendu[0];
            reference[1] = rendu[1];
            appris = vu.appris;
            continue;
        }
        const char* quoi = "after blocks of silence in real time and offline: ";
        EXPECT_EQ (vu.appris.secondes, appris.secondes) << quoi << k.tempsReel << ", " << k.horsLigne;
        EXPECT_EQ (vu.appris.spectre, appris.spectre) << quoi << k.tempsReel << ", " << k.horsLigne;
        for (int c = 0; c < 2; ++c)
        {
            const auto ecart = std::mismatch (rendu[c].begin(), rendu[c].end(), reference[c].begin());
            EXPECT_TRUE (ecart.first == rendu[c].end())
                << quoi << k.tempsReel << ", " << k.horsLigne << ": channel " << c << " differs from sample "
                << (ecart.first - rendu[c].begin());
        }
    }
}
