#include "matcheq/Enregistrements.h"
#include "matcheq/Grille.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace matcheq;

TEST (Grille, PointsEtBandes)
{
    EXPECT_DOUBLE_EQ (frequencePoint (0), 20.0);
    // Points are a sixth of an octave apart: 20 * 2^(30/6) = 640. Bands are a third apart, with
    // band 16 at 1000 Hz.
    EXPECT_DOUBLE_EQ (frequencePoint (30), 640.0);
    EXPECT_DOUBLE_EQ (frequencePoint (60), 20480.0);
    EXPECT_DOUBLE_EQ (centreBande (16), 1000.0);
    EXPECT_NEAR (centreBande (0), 24.80, 0.005);
    EXPECT_NEAR (centreBande (28), 16000.0, 1e-9);
}

TEST (Grille, BandesActivesSelonLaFrequence)
{
    // Bands drop out as their centre nears the Nyquist frequency, not only beyond it: at 11025 Hz,
    // band 23 (5040 Hz) is not counted although Nyquist is 5512 Hz. A rate of zero gives no bands.
    const struct
    {
        double fs;
        int bandes;
    } cas[] = {
        { 8000, 22 },
        { 11025, 23 },
        { 16000, 25 },
        { 22050, 26 },
        { 32000, 28 },
        { 44100, 29 },
        { 48000, 29 },
        { 96000, 29 },
        { 0, 0 },
    };
    for (const auto& c : cas)
        EXPECT_EQ (compterBandes (c.fs), c.bandes) << c.fs;
}

// The two readings of the empty threshold differ at the threshold itself; neither lets a level
// that is not a number through.
TEST (Grille, DeuxLecturesDuSeuilVide)
{
    const struct
    {
        float niveau;
        bool atteint, depasse;
    } cas[] = {
        { seuilVide, true, false },
        { std::nextafter (seuilVide, 0.0f), true, true },
        { std::nextafter (seuilVide, -1000.0f), false, false },
        { niveauVide, false, false },
        { -20.0f, true, true },
        { std::numeric_limits<float>::quiet_NaN(), false, false },
        { -std::numeric_limits<float>::infinity(), false, false },
    };
    for (const auto& c : cas)
    {
        EXPECT_EQ (atteintSeuilVide (c.niveau), c.atteint) << c.niveau;
        EXPECT_EQ (depasseSeuilVide (c.niveau), c.depasse) << c.niveau;
    }
}

TEST (Grille, NomsDesFamilles)
{
    EXPECT_EQ (nomFamille (0), "Auto");
    EXPECT_EQ (nomFamille (5), "Basse / 808");
    EXPECT_EQ (nomFamille (7), "Guitare / cordes pincées");
    EXPECT_EQ (nomFamille (14), "Instrument (pas sûr)");
    EXPECT_EQ (nomFamille (15), "?");
    EXPECT_EQ (nomFamille (-1), "?");
}

TEST (LisserTiers, VideResteVide)
{
    Spectre s;
    s.fill (-200.0f);
    for (float v : lisserTiers (s))
        EXPECT_EQ (v, -200.0f);
}

TEST (LisserTiers, UnSeulPointSEtaleSurSesVoisins)
{
    // Both ends of the grid and its middle, since an end point has only one neighbour.
    for (int p : { 0, 30, 60 })
    {
        Spectre s;
        s.fill (-200.0f);
        s[(size_t) p] = -12.0f;
        const auto l = lisserTiers (s);
        for (int i = 0; i < nbPoints; ++i)
        {
            // Neighbours take the full −12 dB because empty points are left out of the mean.
            // Dividing the power by three instead would give about −16.8 dB.
            if (std::abs (i - p) <= 1)
                EXPECT_NEAR (l[(size_t) i], -12.0f, 1e-4) << p << " " << i;
            else
                EXPECT_EQ (l[(size_t) i], -200.0f) << p << " " << i;
        }
    }
}

TEST (LisserTiers, PlatResteIdentiqueJusquAuxBords)
{
    Spectre s;
    s.fill (-23.5f);
    for (float v : lisserTiers (s))
        EXPECT_NEAR (v, -23.5f, 1e-5);
}

TEST (LisserTiers, PointVideEntreDeuxPresentsEstComble)
{
    Spectre s;
    s.fill (-10.0f);
    s[20] = -200.0f;
    EXPECT_NEAR (lisserTiers (s)[20], -10.0f, 1e-5);
}

// A point at the threshold takes part in the smoothing: its power is nothing beside −10 dB,
// but its weight counts (point 20 then reads 10·log10 (0.05), its neighbours 10·log10 (0.075)).
// A point below it, or not a number, is filled from its neighbours like an empty point, and
// spreads nothing to them.
TEST (LisserTiers, CeQuiCompteCommeUnNiveau)
{
    const struct
    {
        float niveau;
        float au20, autour;
    } cas[] = {
        { seuilVide, -13.0103f, -11.2494f },
        { std::nextafter (seuilVide, -1000.0f), -10.0f, -10.0f },
        { std::numeric_limits<float>::quiet_NaN(), -10.0f, -10.0f },
        { -std::numeric_limits<float>::infinity(), -10.0f, -10.0f },
    };
    for (const auto& c : cas)
    {
        Spectre s;
        s.fill (-10.0f);
        s[20] = c.niveau;
        const auto l = lisserTiers (s);
        EXPECT_NEAR (l[20], c.au20, 1e-4) << c.niveau;
        EXPECT_NEAR (l[19], c.autour, 1e-4) << c.niveau;
        EXPECT_NEAR (l[21], c.autour, 1e-4) << c.niveau;
    }
}

namespace
{
Courbe courbeAvecCoeur (int debut, int fin)
{
    Courbe c;
    c.valide = true;
    c.zoneDebut = c.coeurDebut = debut;
    c.zoneFin = c.coeurFin = fin;
    return c;
}
} // namespace

TEST (Ecarts, SansCoeurUtilisableDonneZero)
{
    const Spectre zero {};
    // Non-zero starting values prove that `ecarts` writes its outputs even when it has nothing to
    // measure.
    float ecart = 7, detail = 7;

    Courbe invalide = courbeAvecCoeur (10, 40);
    invalide.valide = false;
    invalide.lisse.fill (3.0f);
    ecarts (invalide, zero, ecart, detail);
    EXPECT_EQ (ecart, 0.0f);
    EXPECT_EQ (detail, 0.0f);

    // The end index is inclusive, so this core holds two points, too few to measure despite the 5
    // dB at point 10.
    Courbe etroite = courbeAvecCoeur (10, 11);
    etroite.lisse[10] = 5.0f;
    ecarts (etroite, zero, ecart, detail);
    EXPECT_EQ (ecart, 0.0f);
    EXPECT_EQ (detail, 0.0f);
}

TEST (Ecarts, DecalageConstantNeComptePas)
{
    Courbe c = courbeAvecCoeur (5, 50);
    Spectre correction {};
    for (int i = 0; i < nbPoints; ++i)
    {
        c.visee[(size_t) i] = -0.5f * (float) i;
        c.lisse[(size_t) i] = (float) (i % 3);
        // Smoothed curve plus correction lies exactly 4 dB above the target everywhere; a pure
        // level offset must count as no deviation.
        correction[(size_t) i] = c.visee[(size_t) i] - c.lisse[(size_t) i] + 4.0f;
    }
    float ecart = 1, detail = 1;
    ecarts (c, correction, ecart, detail);
    EXPECT_NEAR (ecart, 0.0f, 1e-5);
    EXPECT_NEAR (detail, 0.0f, 1e-5);
}

TEST (Ecarts, PenteEtDentsSeDistinguent)
{
    // A pure tilt has a deviation but almost no detail; alternating teeth have both.
    Courbe pente = courbeAvecCoeur (0, 60);
    Courbe dents = courbeAvecCoeur (0, 60);
    for (int i = 0; i < nbPoints; ++i)
    {
        pente.lisse[(size_t) i] = 0.1f * (float) i;
        dents.lisse[(size_t) i] = (i % 2) ? 1.0f : -1.0f;
    }
    const Spectre zero {};
    float ecart = 0, detail = 0;
    ecarts (pente, zero, ecart, detail);
    // Standard deviation of 61 equally spaced values 0.1 dB apart: 0.1 * sqrt(310), about 1.76 dB.
    EXPECT_NEAR (ecart, 0.1 * std::sqrt ((61.0 * 61.0 - 1.0) / 12.0), 1e-4);
    EXPECT_LT (detail, 0.35f * ecart);
    ecarts (dents, zero, ecart, detail);
    // The teeth average −1/61 rather than zero, as there are 31 low and 30 high points, which the
    // tolerance covers.
    EXPECT_NEAR (ecart, 1.0f, 1e-3);
    EXPECT_NEAR (detail, 1.0f, 0.02);
}

TEST (PoidsK, ValeursDeReference)
{
    const struct
    {
        double f, db, tolerance;
    } cas[] = {
        { 20, -13.3, 0.05 },
        { 38.13, -6.0, 0.05 },
        { 100, -1.18, 0.05 },
        { 1000, 0.66, 0.05 },
        { 4000, 3.92, 0.05 },
        { 20000, 4.0, 0.05 },
    };
    // `poidsK` returns a power ratio, hence 10 * log10: 1.164 at 1000 Hz is 0.66 dB.
    for (const auto& c : cas)
        EXPECT_NEAR (10.0 * std::log10 (poidsK (c.f)), c.db, c.tolerance) << c.f;
    EXPECT_NEAR (poidsK (1000), 1.164, 0.001);
}

TEST (PoidsK, MonteVersLePlateauDuFiltre)
{
    // Starting from zero also requires the first weight to be positive. The rise must stay strict
    // even near the plateau, where steps become tiny.
    double precedent = 0;
    for (double f = 5; f < 1e6; f *= 1.1)
    {
        const double p = poidsK (f);
        EXPECT_GT (p, precedent) << f;
        precedent = p;
    }
    EXPECT_NEAR (10.0 * std::log10 (poidsK (1e7)), 3.99984, 1e-3);
}
