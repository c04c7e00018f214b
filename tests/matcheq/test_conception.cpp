#include "commun/AccesMoteur.h"
#include "commun/Profils.h"
#include "matcheq/Ajustement.h"
#include "matcheq/Conception.h"
#include "matcheq/ModeleCloche.h"
#include "matcheq/Moteur.h"
#include "matcheq/LimitesFamille.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>

using namespace matcheq;

namespace
{
using kit::bosse;
using kit::profilDe;
using kit::spectreDe;
using kit::spectrePlat;

/** Random spectra with bumps and dips of up to ±25 dB over a tilt: a hard test bed (profiles,
    not signals: drawn with the standard generator, not the kit's noise). */
Spectre spectreAuHasard (std::mt19937& hasard)
{
    // With u in [-1, 1), the tilt stays within ±4 dB per octave, the centres within four octaves
    // of 1 kHz, the heights within ±25 dB and the widths from 0.15 to 1.15. The order of the draws
    // matters: moving one changes the spectra a fixed seed gives.
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    const double inclinaison = 4.0 * u (hasard);
    double centres[5], hauteurs[5], largeurs[5];
    for (int b = 0; b < 5; ++b)
    {
        centres[b] = 4.0 * u (hasard);
        hauteurs[b] = 25.0 * u (hasard);
        largeurs[b] = 0.15 + 0.5 * (u (hasard) + 1.0);
    }
    return spectreDe ([&] (double x) {
        double n = inclinaison * x;
        for (int b = 0; b < 5; ++b)
            n += bosse (x, centres[b], hauteurs[b], largeurs[b]);
        return n;
    });
}

/** The summed dB response of the fitted bells at grid point i. */
double reponseDesCloches (const Cloches& c, int i)
{
    // The decibel responses add up because bells in series multiply their gains. They are
    // evaluated at the rate stored with the fit, and bells from nbBandes up are left out.
    double somme = 0.0;
    for (int k = 0; k < c.nbBandes; ++k)
        somme += reponseCloche (frequencePoint (i), centreBande (k), c.gains[(size_t) k], c.frequence);
    return somme;
}

// Both ends belong to the zone. An invalid curve has zoneFin at -1, so no grid point is inside it.
bool dansLaZone (const Courbe& c, int i) { return i >= c.zoneDebut && i <= c.zoneFin; }
} // namespace

TEST (Profil, IndicesHorsTableLisentLesLignesExtremes)
{
    // Addresses are compared, not values: an index outside 0 to 14 must give the very row at the
    // nearest end of the table, so 1000 reads row 14 and -1 reads row 0.
    EXPECT_EQ (&limitesFamille (15), &limitesFamille (14));
    EXPECT_EQ (&limitesFamille (1000), &limitesFamille (14));
    EXPECT_EQ (&limitesFamille (-1), &limitesFamille (0));
    EXPECT_TRUE (limitesFamille (1).fondamentale);
    EXPECT_TRUE (limitesFamille (5).fondamentale);
    EXPECT_DOUBLE_EQ (limitesFamille (3).renfortBas, 2500.0);
}

TEST (ModeleCloche, ReponseDuPicEtDesFlancs)
{
    // At its centre a bell gives its gain; far away, nothing; 0 dB is exactly 0.
    for (double gain : { -15.0, -3.0, 6.0, 12.0 })
    {
        EXPECT_NEAR (reponseCloche (1000.0, 1000.0, gain, 48000.0), gain, 1e-9);
        EXPECT_NEAR (reponseCloche (20.0, 1000.0, gain, 48000.0), 0.0, 0.01);
    }
    EXPECT_EQ (reponseCloche (1000.0, 1000.0, 0.0, 48000.0), 0.0);
    // Symmetric in dB: a cut mirrors the boost of the same size.
    EXPECT_NEAR (reponseCloche (1300.0, 1000.0, 6.0, 48000.0), -reponseCloche (1300.0, 1000.0, -6.0, 48000.0), 1e-12);
}

TEST (Conception, InclinaisonDeLaCible)
{
    // Targets 0, 1 and 2 have fixed tilts of 0, 3 and -3 dB per octave. Target 3 takes the slope
    // plus 3, held to ±6: -4.5 gives -1.5, while -12 gives -9 and is held at -6. An unknown target
    // or a NaN slope falls back to no tilt.
    const struct
    {
        int cible;
        float pente;
        double inclinaison;
    } cas[] = {
        { 0, -3.0f, 0.0 },
        { 1, -3.0f, 3.0 },
        { 2, -3.0f, -3.0 },
        { 3, -3.0f, 0.0 },
        { 3, 0.0f, 3.0 },
        { 3, -9.0f, -6.0 },
        { 3, -12.0f, -6.0 },
        { 3, 3.0f, 6.0 },
        { 3, 5.0f, 6.0 },
        { 3, -4.5f, -1.5 },
        { 4, -3.0f, 0.0 },
        { -1, -3.0f, 0.0 },
        { 3, NAN, 0.0 },
    };
    for (const auto& c : cas)
    {
        const auto r = concevoir (profilDe (spectrePlat(), 13, c.cible, c.pente), 48000.0);
        EXPECT_DOUBLE_EQ (r.etapes.inclinaison, c.inclinaison) << c.cible << " " << c.pente;
        // The target line climbs by the tilt over each octave of the zone.
        const int i = r.courbe.zoneDebut;
        // Six grid points make an octave, so the zone has to reach that far past its start for the
        // difference below to be the tilt per octave.
        ASSERT_LE (i + 6, r.courbe.zoneFin);
        EXPECT_NEAR (r.courbe.visee[(size_t) i + 6] - r.courbe.visee[(size_t) i], c.inclinaison, 1e-4)
            << c.cible << " " << c.pente;
    }
}

TEST (Conception, FamilleEtConfianceUtilisees)
{
    // Family 0 follows the recognised family, and another value is a choice by hand, which counts
    // as confidence 1. The factor is 0.4 + 0.6 × confidence, with the confidence held to 0..1 for
    // this product: 0.5 gives 0.7, 3.0 gives 1.0 and -2.0 gives 0.4. The reported confidence keeps
    // its raw value.
    const struct
    {
        int famille, reconnue;
        double confiance;
        int utilisee;
        double confianceUtilisee, facteur;
    } cas[] = {
        { 6, 2, 0.0, 6, 1.0, 1.0 }, // hand choice: full correction whatever the recognition
        { 13, 14, 0.3, 13, 1.0, 1.0 },
        { 0, 6, 0.0, 6, 0.0, 0.4 }, // recognised with no confidence: 40 %
        { 0, 6, 0.5, 6, 0.5, 0.7 },
        { 0, 6, 1.0, 6, 1.0, 1.0 },
        { 0, 6, 3.0, 6, 3.0, 1.0 },
        { 0, 6, -2.0, 6, -2.0, 0.4 },
        { 0, 20, 1.0, 20, 1.0, 1.0 }, // reported before the row is clamped to 14
    };
    // A bump at 1 kHz and a dip at 4 kHz give the correction something to cut and something to
    // fill.
    const auto spectre = spectreDe ([] (double x) { return bosse (x, 0.0, 8.0, 0.4) + bosse (x, 2.0, -8.0, 0.3); });
    for (const auto& c : cas)
    {
        auto a = profilDe (spectre, c.famille);
        a.reconnue = c.reconnue;
        a.confiance = c.confiance;
        const auto r = concevoir (a, 48000.0);
        EXPECT_EQ (r.familleUtilisee, c.utilisee);
        EXPECT_DOUBLE_EQ (r.confianceUtilisee, c.confianceUtilisee);
        EXPECT_NEAR (r.etapes.facteurConfiance, c.facteur, 1e-12) << c.famille << " " << c.confiance;

        ASSERT_TRUE (r.courbe.valide);
        // The confidence scales the whole correction, ends of the zone included: against the
        // same profile recognised with full confidence, every point is `facteur` times as deep.
        auto pleine = a;
        pleine.confiance = 1.0;
        const auto reference = concevoir (pleine, 48000.0);
        ASSERT_EQ (reference.etapes.facteurConfiance, 1.0);
        // The two curves are compared index by index, which needs the same zone in both:
        // confidence may change the depth of the correction but not where it applies.
        ASSERT_EQ (reference.courbe.zoneDebut, r.courbe.zoneDebut);
        ASSERT_EQ (reference.courbe.zoneFin, r.courbe.zoneFin);
        double plusGrande = 0.0;
        for (int i = r.courbe.zoneDebut; i <= r.courbe.zoneFin; ++i)
        {
            const auto p = (size_t) i;
            // Compared before the alignment: the later alignee values are kept within -9 to 6 dB,
            // and a value held at a limit would no longer follow the factor.
            EXPECT_NEAR (r.etapes.avantAlignement[p], reference.etapes.avantAlignement[p] * c.facteur, 1e-9) << i;
            plusGrande = std::max (plusGrande, std::abs (r.etapes.avantAlignement[p]));
        }
        // Without this, two corrections that are zero everywhere would pass the proportional check
        // above.
        EXPECT_GT (plusGrande, 1.0);
    }
}

TEST (Conception, RienAEntendreDonneUneCourbeInvalide)
{
    Spectre vide = spectrePlat (niveauVide);
    Spectre basseEnVoix = vide; // present only below the zone of "Voix"
    for (int i = 0; i < 8; ++i)
        basseEnVoix[(size_t) i] = 0.0f;
    const struct
    {
        const char* nom;
        Spectre spectre;
        int famille;
        double fs;
    } cas[] = {
        { "vide", vide, 13, 48000.0 },
        { "sous -140 dB", spectrePlat (-150.0f), 13, 48000.0 },
        { "hors de la zone", basseEnVoix, 6, 48000.0 },
        { "vide, frequence nulle", vide, 13, 0.0 },
    };
    for (const auto& c : cas)
    {
        Moteur m = AccesMoteur::sansTravailleur();
        matcheq::Travailleur& t = AccesMoteur::travailleur (m);
        auto profil = profilDe (c.spectre, c.famille);
        profil.correction.fill (1.0f);
        AccesMoteur::poserProfil (t, profil, c.fs);
        const int avant = AccesMoteur::transmission (m).derniereGeneration();
        AccesMoteur::calculerEtPublier (t, 3.0);

        EXPECT_FALSE (AccesMoteur::courbeConcue (t).valide) << c.nom;
        EXPECT_EQ (AccesMoteur::courbeConcue (t).zoneFin, -1) << c.nom;
        EXPECT_EQ (AccesMoteur::courbeConcue (t).coeurFin, -1) << c.nom;
        EXPECT_TRUE (AccesMoteur::profilAppris (t).aCourbe) << c.nom;
        EXPECT_EQ (AccesMoteur::clochesConcues (t).nbBandes, 29) << c.nom;
        EXPECT_EQ (AccesMoteur::clochesConcues (t).erreurMax, 0.0f) << c.nom;
        for (int i = 0; i < nbPoints; ++i)
        {
            EXPECT_EQ (AccesMoteur::courbeConcue (t).correction[(size_t) i], 0.0f) << c.nom;
            EXPECT_EQ (AccesMoteur::profilAppris (t).correction[(size_t) i], 0.0f) << c.nom;
        }
        for (float g : AccesMoteur::clochesConcues (t).gains)
            EXPECT_EQ (g, 0.0f) << c.nom;
        for (float v : AccesMoteur::clochesConcues (t).compensation)
            EXPECT_EQ (v, 0.0f) << c.nom;

        // Published all the same, so that the real-time path fades to flat.
        EXPECT_EQ (AccesMoteur::transmission (m).derniereGeneration(), avant + 2) << c.nom;
        for (const float g : AccesMoteur::derniersGains (AccesMoteur::transmission (m)).gains)
            EXPECT_EQ (g, 0.0f) << c.nom;
        EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).nbBandes, 29) << c.nom;
        EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).dureeFondu, 3.0f) << c.nom;
    }
}

TEST (Conception, ZoneOuCoeurTropEtroitsDonnentUneCorrectionNulle)
{
    // Smoothing spreads a level to the neighbour on each side, so points 30 to 33 become 29 to 34.
    // In the second spectrum the two loud points likewise become the four of 29 to 32.
    Spectre etroit = spectrePlat (niveauVide); // four present points, six once smoothed
    for (int i = 30; i <= 33; ++i)
        etroit[(size_t) i] = (i == 31) ? 6.0f : 0.0f;
    Spectre pointu = spectrePlat (-20.0f); // a wide zone, but a core of four points
    pointu[30] = pointu[31] = 0.0f;
    for (const auto& s : { etroit, pointu })
    {
        const auto r = concevoir (profilDe (s), 48000.0);
        // Too narrow is not the same as empty: the curve stays valid, its core falls back to the
        // whole zone, and the correction and the target line are zero.
        ASSERT_TRUE (r.courbe.valide);
        EXPECT_EQ (r.courbe.coeurDebut, r.courbe.zoneDebut);
        EXPECT_EQ (r.courbe.coeurFin, r.courbe.zoneFin);
        EXPECT_EQ (r.courbe.ecartAvant, 0.0f);
        EXPECT_EQ (r.courbe.detailAvant, 0.0f);
        for (int i = 0; i < nbPoints; ++i)
        {
            EXPECT_EQ (r.courbe.correction[(size_t) i], 0.0f);
            EXPECT_EQ (r.courbe.visee[(size_t) i], 0.0f);
        }
        for (float g : r.cloches.gains)
            EXPECT_EQ (g, 0.0f);
    }
}

TEST (Conception, LaZoneSuitLeSpectreEtSarreteApresTroisTrous)
{
    // Present from point 10 to 50 at 0 dB, with two quiet runs at −60 dB: 17..20 and 40..44.
    // Once smoothed, the first leaves two weak points (passed over), the second three (the end).
    Spectre s = spectrePlat (niveauVide);
    for (int i = 10; i <= 50; ++i)
        s[(size_t) i] = 0.0f;
    s[25] = 3.0f; // the peak
    // Smoothing lifts the ends of a quiet run next to loud points. The run 17..20 keeps 18 and 19
    // weak, which is passed over; the run 40..44 keeps 41, 42 and 43, and three in a row end the
    // zone.
    for (int i : { 17, 18, 19, 20, 40, 41, 42, 43, 44 })
        s[(size_t) i] = -60.0f;
    const auto r = concevoir (profilDe (s), 48000.0);
    ASSERT_TRUE (r.courbe.valide);
    EXPECT_EQ (r.courbe.zoneDebut, 9); // smoothing fills the empty neighbour of point 10
    // Point 40 is quiet itself, but its smoothed level is raised by point 39, so it is the last
    // one in. Points 45 to 50 are loud and still stay out, being past the gap.
    EXPECT_EQ (r.courbe.zoneFin, 40);
}

TEST (Conception, UneCourbeFigeeGagneAuBitPres)
{
    Moteur m = AccesMoteur::sansTravailleur();
    matcheq::Travailleur& t = AccesMoteur::travailleur (m);
    AccesMoteur::poserProfil (t, profilDe (spectreDe ([] (double x) { return bosse (x, 0.0, 6.0, 0.3); })), 48000.0);
    AccesMoteur::calculerEtPublier (t, 3.0);
    ASSERT_TRUE (AccesMoteur::profilAppris (t).aCourbe);
    const Spectre figee = AccesMoteur::profilAppris (t).correction;
    EXPECT_EQ (std::memcmp (&figee, &AccesMoteur::courbeConcue (t).correction, sizeof (Spectre)), 0);

    // A new spectrum refreshes the analysis but keeps the frozen correction.
    auto nouveau = AccesMoteur::profilAppris (t);
    nouveau.spectre = spectreDe ([] (double x) { return -3.0 * x + bosse (x, 2.0, -10.0, 0.5); });
    AccesMoteur::poserProfil (t, nouveau, 44100.0);
    AccesMoteur::calculerEtPublier (t, 0.12);
    EXPECT_EQ (std::memcmp (&figee, &AccesMoteur::courbeConcue (t).correction, sizeof (Spectre)), 0);
    EXPECT_EQ (std::memcmp (&figee, &AccesMoteur::profilAppris (t).correction, sizeof (Spectre)), 0);
    const Spectre lisse = lisserTiers (AccesMoteur::profilAppris (t).spectre);
    EXPECT_EQ (std::memcmp (&lisse, &AccesMoteur::courbeConcue (t).lisse, sizeof (Spectre)), 0);
    EXPECT_EQ (AccesMoteur::clochesConcues (t).frequence, 44100.0);

    // A hand-made frozen curve is fitted as it stands.
    Spectre bizarre {};
    for (int i = 0; i < nbPoints; ++i)
        bizarre[(size_t) i] = (float) (5.0 * std::sin (i * 0.7));
    const auto r = concevoir ([&] { auto a = AccesMoteur::profilAppris (t); a.correction = bizarre; return a; }(), 48000.0);
    EXPECT_EQ (std::memcmp (&bizarre, &r.courbe.correction, sizeof (Spectre)), 0);

    // Clearing the flag gets a new curve.
    nouveau = AccesMoteur::profilAppris (t);
    nouveau.aCourbe = false;
    AccesMoteur::poserProfil (t, nouveau, 44100.0);
    AccesMoteur::calculerEtPublier (t, 0.8);
    EXPECT_NE (std::memcmp (&figee, &AccesMoteur::courbeConcue (t).correction, sizeof (Spectre)), 0);
}

TEST (Conception, InvariantsSurDesSpectresAuHasard)
{
    std::mt19937 hasard (1234);
    // The remainders mix the settings from one trial to the next. Trial 7, for instance, has
    // family 7, target 3, slope -2, recognised family 8, confidence 0.5, no noise and 48 kHz.
    for (int essai = 0; essai < 60; ++essai)
    {
        auto a = profilDe (spectreAuHasard (hasard), essai % 14, essai % 4, -9.0f + (float) (essai % 13));
        a.reconnue = 1 + essai % 14;
        a.confiance = (essai % 5) / 4.0;
        if (essai % 3 == 0)
        {
            a.aBruit = true;
            // The noise is drawn from the same generator as the spectra, between -30 and -10 dB,
            // so these draws also shift the spectra of the trials that follow.
            a.bruit = spectreDe ([&] (double) { return -30.0 + 20.0 * std::uniform_real_distribution<double> (0, 1) (hasard); });
        }
        const double fs = (essai % 2) ? 48000.0 : 32000.0;
        const auto r = concevoir (a, fs);
        const auto& c = r.courbe;
        ASSERT_TRUE (c.valide) << essai;

        // Boosts never come from the search for dips at the two ends of the zone, nor
        // where boosts are not allowed.
        EXPECT_LE (r.etapes.limitee[(size_t) c.zoneDebut], 0.0) << essai;
        EXPECT_LE (r.etapes.limitee[(size_t) c.zoneFin], 0.0) << essai;
        for (int i = c.zoneDebut; i <= c.zoneFin; ++i)
        {
            const auto p = (size_t) i;
            // Zero authority forbids a boost but not a cut, hence an upper bound instead of an
            // equality.
            if (r.etapes.autorite[p] == 0.0)
            {
                EXPECT_LE (r.etapes.limitee[p], 0.0) << essai << " " << i;
            }
            EXPECT_GE (r.etapes.alignee[p], -9.0) << essai;
            EXPECT_LE (r.etapes.alignee[p], 6.0) << essai;
            EXPECT_GE (c.correction[p], -9.0f) << essai;
            EXPECT_LE (c.correction[p], 6.0f) << essai;
        }
        for (int i = 0; i < nbPoints; ++i)
            if (! dansLaZone (c, i))
            {
                EXPECT_EQ (c.correction[(size_t) i], 0.0f);
            }

        // Bells within their range, erreurMax as measured independently, no compensation at 0 %.
        for (float g : r.cloches.gains)
        {
            // A bell may go further than the curve it helps to follow, which stays within -9 to 6
            // dB.
            EXPECT_GE (g, -15.0f);
            EXPECT_LE (g, 12.0f);
        }
        // The error counts in the zone and below 0.45 of the sample rate. At 32 kHz the limit is
        // 14 400 Hz, which leaves out points 57 to 60; at 48 kHz it is 21 600 Hz, above the whole
        // grid.
        double pire = 0.0;
        for (int i = c.zoneDebut; i <= c.zoneFin; ++i)
            if (frequencePoint (i) < 0.45 * fs)
                pire = std::max (pire, std::abs (reponseDesCloches (r.cloches, i) - c.correction[(size_t) i]));
        EXPECT_NEAR (r.cloches.erreurMax, pire, 1e-4) << essai;
        EXPECT_EQ (r.cloches.compensation[0], 0.0f);
    }
}

TEST (Conception, GainsDansLeurPlageMemeSurUneCourbeFigeeExtreme)
{
    // A frozen curve skips the -9 to 6 dB limits of the design, so swings of 80 dB between
    // neighbouring points reach the fit directly. The gains must still be held to their range and
    // stay finite.
    auto a = profilDe (spectrePlat());
    a.aCourbe = true;
    for (int i = 0; i < nbPoints; ++i)
        a.correction[(size_t) i] = (i % 2) ? 40.0f : -40.0f;
    for (double fs : { 8000.0, 48000.0, 192000.0 })
    {
        const auto r = concevoir (a, fs);
        for (float g : r.cloches.gains)
        {
            EXPECT_GE (g, -15.0f);
            EXPECT_LE (g, 12.0f);
            EXPECT_TRUE (std::isfinite (g));
        }
        for (float v : r.cloches.compensation)
            EXPECT_TRUE (std::isfinite (v));
    }
}

TEST (Conception, RenfortsSeulementLaOuIlsSontPermis)
{
    // Voix: boosts from 160 Hz to 4500 Hz only. Three dips: 100 Hz, 1 kHz, 8 kHz.
    const auto s = spectreDe ([] (double x) {
        return bosse (x, std::log2 (0.1), -10.0, 0.2) + bosse (x, 0.0, -10.0, 0.2) + bosse (x, 3.0, -10.0, 0.2);
    });
    // The nearest grid point to a frequency: 1000 Hz gives 6 × log2(50) = 33.86, so 34; 100 Hz
    // gives 14 and 8000 Hz gives 52.
    const auto indice = [] (double f) { return (int) std::lround (6.0 * std::log2 (f / 20.0)); };

    const auto r = concevoir (profilDe (s, 6), 48000.0);
    EXPECT_GT (r.etapes.limitee[(size_t) indice (1000.0)], 0.5);
    EXPECT_LE (r.etapes.limitee[(size_t) indice (100.0)], 0.0);
    EXPECT_LE (r.etapes.limitee[(size_t) indice (8000.0)], 0.0);
    for (int i = r.courbe.zoneDebut; i <= r.courbe.zoneFin; ++i)
    {
        const double f = frequencePoint (i);
        // A third of an octave is left at each edge, down to about 127 Hz and up to about 5670 Hz.
        // The authority must be exactly zero beyond that; within the margins this test does not
        // check it.
        if (f < 160.0 * std::pow (2.0, -1.0 / 3.0) || f > 4500.0 * std::pow (2.0, 1.0 / 3.0))
        {
            EXPECT_EQ (r.etapes.autorite[(size_t) i], 0.0) << f;
        }
        // A boost fills at most half of the dip, and never more than 0.85 × 3 dB.
        EXPECT_LE (r.etapes.limitee[(size_t) i], 0.85 * 3.0 + 1e-12);
    }

    // Within 9 dB of the background noise nothing is raised.
    auto bruyant = profilDe (s, 6);
    bruyant.aBruit = true;
    bruyant.bruit = spectrePlat (niveauVide);
    const auto creux = (size_t) indice (1000.0);
    // The noise is set 8 dB under the smoothed level at this one point, just inside the 9 dB
    // limit, and is empty elsewhere. The boost must vanish here and remain at the point before, so
    // the noise test works point by point.
    bruyant.bruit[creux] = (float) (lisserTiers (s)[creux] - 8.0);
    const auto b = concevoir (bruyant, 48000.0);
    EXPECT_EQ (b.etapes.limitee[creux], 0.0);
    EXPECT_GT (b.etapes.limitee[creux - 1], 0.0); // the neighbours still get theirs
}

TEST (Conception, LaFondamentaleNEstPasCreusee)
{
    // A strong resonance at 60 Hz on a flat spectrum.
    const auto s = spectreDe ([] (double x) { return bosse (x, std::log2 (0.06), 14.0, 0.25); });
    // Finds the loudest smoothed point of the zone up to 200 Hz; on a tie the lowest one is kept.
    // The resonance at 60 Hz falls between points 9 and 10.
    const auto fondamentale = [&] (const Courbe& c) {
        int meilleur = c.zoneDebut;
        for (int i = c.zoneDebut; i <= c.zoneFin && frequencePoint (i) <= 200.0; ++i)
            if (c.lisse[(size_t) i] > c.lisse[(size_t) meilleur])
                meilleur = i;
        return meilleur;
    };
    const struct
    {
        int famille;
        bool protegee;
    } cas[] = { { 1, true }, { 5, true }, { 13, false }, { 4, false } };
    for (const auto& c : cas)
    {
        const auto r = concevoir (profilDe (s, c.famille), 48000.0);
        const int f0 = fondamentale (r.courbe);
        // Starting from zero makes this the deepest cut within half an octave of the fundamental,
        // and boosts are ignored. Protected families may lose at most 1.5 dB there, while the
        // others must be cut by more than 3 dB.
        double plusBas = 0.0;
        for (int i = std::max (f0 - 3, r.courbe.zoneDebut); i <= std::min (f0 + 3, r.courbe.zoneFin); ++i)
            plusBas = std::min (plusBas, r.etapes.limitee[(size_t) i]);
        if (c.protegee)
            EXPECT_GE (plusBas, -1.5) << c.famille;
        else
            EXPECT_LT (plusBas, -3.0) << c.famille;
    }
}

TEST (Conception, BandesActivesSelonLaFrequence)
{
    const auto s = spectreDe ([] (double x) { return -2.0 * x + bosse (x, 3.5, 8.0, 0.3); });
    const struct
    {
        double fs;
        int bandes;
    } cas[] = { { 32000.0, 28 }, { 22050.0, 26 }, { 44100.0, 29 }, { 8000.0, 22 } };
    for (const auto& c : cas)
    {
        Moteur m = AccesMoteur::sansTravailleur();
        matcheq::Travailleur& t = AccesMoteur::travailleur (m);
        AccesMoteur::poserProfil (t, profilDe (s), c.fs);
        AccesMoteur::calculerEtPublier (t, 0.8);
        EXPECT_EQ (AccesMoteur::clochesConcues (t).nbBandes, c.bandes);
        EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).nbBandes, c.bandes);
        for (int k = c.bandes; k < nbCloches; ++k)
        {
            EXPECT_EQ (AccesMoteur::clochesConcues (t).gains[(size_t) k], 0.0f) << c.fs;
            EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).gains[k], 0.0f) << c.fs;
        }
        for (int k = 0; k < c.bandes; ++k)
            EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).gains[k], AccesMoteur::clochesConcues (t).gains[(size_t) k]);
        for (int j = 0; j < nbCompensations; ++j)
            EXPECT_EQ (AccesMoteur::derniersGains (AccesMoteur::transmission (m)).compensation[j], AccesMoteur::clochesConcues (t).compensation[(size_t) j]);
    }
}

// The loudness compensation measures the learned spectrum's K-weighted energy as the design's
// loudness alignment does: a point exactly at the empty threshold counts in neither, so a
// spectrum of such points has no energy to compensate, while one a hair above it has.
TEST (Conception, LeSeuilVideNeCompteDansAucuneEnergie)
{
    const auto r = concevoir (profilDe (spectreDe ([] (double x) { return bosse (x, 0.0, 8.0, 0.4) + bosse (x, 2.0, -8.0, 0.3); })), 48000.0);
    ASSERT_TRUE (r.courbe.valide);
    const struct
    {
        float niveau;
        bool compense;
    } cas[] = {
        { seuilVide, false },
        { std::nextafter (seuilVide, 0.0f), true },
        { niveauVide, false },
        { -20.0f, true },
    };
    for (const auto& c : cas)
    {
        const auto cloches = ajusterCloches (r.courbe, spectrePlat (c.niveau), 48000.0);
        float plusGrande = 0.0f;
        for (float v : cloches.compensation)
            plusGrande = std::max (plusGrande, std::abs (v));
        EXPECT_EQ (plusGrande > 0.01f, c.compense) << c.niveau << " " << plusGrande;
        EXPECT_EQ (energieK (spectrePlat (c.niveau), 48000.0).totale > 0.0, c.compense) << c.niveau;
    }
}

TEST (Conception, BruitRoseEtCibleRoseNeCorrigentRien)
{
    // A level that is the same at all grid points is pink noise on this scale, which already
    // matches the default target. Neither an automatic family nor one chosen by hand may then find
    // anything to correct.
    for (int famille : { 0, 1, 6, 13 })
    {
        const auto r = concevoir (profilDe (spectrePlat (-20.0f), famille), 48000.0);
        ASSERT_TRUE (r.courbe.valide);
        for (float v : r.courbe.correction)
            EXPECT_NEAR (v, 0.0f, 1e-6);
        for (float g : r.cloches.gains)
            EXPECT_NEAR (g, 0.0f, 1e-4);
        for (float v : r.cloches.compensation)
            EXPECT_NEAR (v, 0.0f, 1e-4);
    }
}

TEST (Conception, LesClochesSuiventLaCorrection)
{
    // Smooth corrections must be followed within 1 dB; the deep notch is reported only.
    const struct
    {
        const char* nom;
        std::function<double (double)> niveau;
        int famille;
        bool lisse;
    } cas[] = {
        { "rose", [] (double) { return 0.0; }, 13, true },
        { "rose + 6 dB a 1 kHz", [] (double x) { return bosse (x, 0.0, 6.0, 0.35); }, 13, true },
        { "+3 dB/oct", [] (double x) { return 3.0 * x; }, 8, true },
        { "-3 dB/oct", [] (double x) { return -3.0 * x; }, 8, true },
        { "creux profond a 2 kHz", [] (double x) { return bosse (x, 1.0, -24.0, 0.12); }, 13, false },
        { "grave", [] (double x) { return -4.0 * x + bosse (x, std::log2 (0.08), 8.0, 0.5); }, 13, true },
        { "brillant", [] (double x) { return 2.5 * x + bosse (x, 2.3, 6.0, 0.6); }, 13, true },
    };
    for (const auto& c : cas)
    {
        const auto r = concevoir (profilDe (spectreDe (c.niveau), c.famille), 48000.0);
        ASSERT_TRUE (r.courbe.valide) << c.nom;
        double ampleur = 0.0;
        for (float v : r.courbe.correction)
            ampleur = std::max (ampleur, (double) std::abs (v));
        // Printed for each case, so that the error on the deep notch can be read even though no
        // limit is set for it.
        std::cout << "[ erreurMax ] " << c.nom << ": " << r.cloches.erreurMax << " dB (correction up to "
                  << ampleur << " dB)\n";
        if (c.lisse)
        {
            EXPECT_LT (r.cloches.erreurMax, 1.0f) << c.nom;
        }
    }
}
