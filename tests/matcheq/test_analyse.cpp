#include "commun/AideEcoute.h"
#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <set>
#include <vector>

using matcheq::AccesMoteur;

using aideEcoute::Banc;
using matcheq::Analyse;

namespace
{
using matcheq::nombres::pi;

/** The pairs (bin, weight) that make up grid point p. */
std::vector<std::pair<int, double>> paires (const Analyse& m, int p)
{
    const auto& debuts = AccesMoteur::debutsDesPoints (m);
    return { AccesMoteur::poidsDesBins (m).begin() + debuts[(size_t) p], AccesMoteur::poidsDesBins (m).begin() + debuts[(size_t) p + 1] };
}

/** Points whose band holds no bin and borrows from the bins around its centre, and points
    left without any bin. */
void classerPoints (const Analyse& m, std::set<int>& interpoles, std::set<int>& vides)
{
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        const auto v = paires (m, p);
        if (v.empty())
            vides.insert (p);
        for (const auto& [bin, poids] : v)
            if (poids != 1.0)
                interpoles.insert (p);
    }
}

double sommeCases (const Analyse& m, double Analyse::Case::*champ)
{
    double s = 0;
    for (const auto& c : m.cellules())
        s += c.*champ;
    return s;
}

/** Plays blocks of 10 ms (480 frames at 48 kHz): a −9 dB tone in the blocks where `fort` holds, digital silence elsewhere. */
aideEcoute::Source blocs (std::function<bool (std::uint64_t)> fort)
{
    return [fort] (std::uint64_t n) {
        const float x = fort (n / 480) ? (float) (0.5 * std::cos (2 * pi * 1000.0 * (double) n / 48000.0)) : 0.0f;
        return std::make_pair (x, x);
    };
}
} // namespace

TEST (Analyse, TailleDesTramesSelonLaFrequence)
{
    const struct
    {
        double fs;
        int n;
        int bloc;
    } cas[] = {
        { 8000, 8192, 80 },
        { 22050, 8192, 221 },
        { 44100, 8192, 441 },
        { 48000, 8192, 480 },
        { 88200, 16384, 882 },
        { 96000, 16384, 960 },
        { 176400, 32768, 1764 },
        { 192000, 32768, 1920 },
    };
    for (const auto& c : cas)
    {
        Banc banc (c.fs);
        const Analyse& m = banc.analyse();
        EXPECT_EQ (m.frequence(), c.fs);
        EXPECT_EQ (AccesMoteur::tailleTrame (m), c.n) << c.fs;
        EXPECT_EQ (AccesMoteur::pasTrames (m), c.n / 2) << c.fs;
        EXPECT_EQ (AccesMoteur::tailleBlocNiveau (m), c.bloc) << c.fs;
        EXPECT_EQ (AccesMoteur::nbRotations (m), c.n / 2);
        EXPECT_EQ ((int) AccesMoteur::spectrePuissance (m).size(), c.n / 2);
        EXPECT_EQ ((int) AccesMoteur::debutsDesPoints (m).size(), matcheq::nbPoints + 1);
    }
}

TEST (Analyse, PointsDeLaGrilleA48k)
{
    Banc banc;
    const Analyse& m = banc.analyse();

    auto p0 = paires (m, 0);
    ASSERT_EQ (p0.size(), 2u);
    EXPECT_EQ (p0[0].first, 3);
    EXPECT_NEAR (p0[0].second, 0.2315, 1e-4);
    EXPECT_EQ (p0[1].first, 4);
    EXPECT_NEAR (p0[1].second, 0.1631, 1e-4);

    auto p2 = paires (m, 2);
    ASSERT_EQ (p2.size(), 2u);
    EXPECT_EQ (p2[0].first, 4);
    EXPECT_NEAR (p2[0].second, 0.3477, 1e-4);
    EXPECT_EQ (p2[1].first, 5);
    EXPECT_NEAR (p2[1].second, 0.1494, 1e-4);

    const struct
    {
        int point, premier, dernier;
    } pleins[] = {
        { 1, 4, 4 },
        { 12, 13, 14 },
        { 30, 104, 115 },
        { 48, 825, 925 },
        { 60, 3300, 3703 },
    };
    for (const auto& c : pleins)
    {
        const auto v = paires (m, c.point);
        ASSERT_EQ ((int) v.size(), c.dernier - c.premier + 1) << c.point;
        for (size_t i = 0; i < v.size(); ++i)
        {
            EXPECT_EQ (v[i].first, c.premier + (int) i) << c.point;
            EXPECT_EQ (v[i].second, 1.0) << c.point;
        }
    }
}

TEST (Analyse, PointsInterpolesEtVides)
{
    const struct
    {
        double fs;
        std::set<int> interpoles, vides;
    } cas[] = {
        { 48000, { 0, 2, 4 }, {} },
        { 96000, { 0, 2, 4 }, {} },
        { 192000, { 0, 2, 4 }, {} },
        { 44100, { 0, 2, 6 }, { 60 } },
        { 88200, { 0, 2, 6 }, {} },
        { 22050, { 0 }, { 54, 55, 56, 57, 58, 59, 60 } },
    };
    for (const auto& c : cas)
    {
        Banc banc (c.fs);
        std::set<int> interpoles, vides;
        classerPoints (banc.analyse(), interpoles, vides);
        EXPECT_EQ (interpoles, c.interpoles) << c.fs;
        EXPECT_EQ (vides, c.vides) << c.fs;
    }
}

TEST (Analyse, SinusPleineEchelleA3dBSousLUnite)
{
    // One analysis frame of a full-scale sine on both channels has a power of 0.5 (−3.01 dB),
    // wherever the frequency falls between bins.
    for (double f : { 100.0, 997.0, 1000.0, 5000.0, 15000.0 })
    {
        Banc banc;
        // 8192 samples after the first, 0: digital silence, which a listen does not start with.
        banc.jouer (8193 / 48000.0, aideEcoute::ton (f, 1.0));
        const Analyse& m = banc.analyse();
        ASSERT_EQ (AccesMoteur::tramesAnalysees (m), 1.0) << f;
        ASSERT_EQ (sommeCases (m, &Analyse::Case::nombre), 1.0) << f;
        EXPECT_NEAR (10 * std::log10 (sommeCases (m, &Analyse::Case::energie)), -3.0103, 0.01) << f;
        // The frame lands in the cell of its level: [−4, −2) dB is cell 58.
        EXPECT_EQ (m.cellules()[58].nombre, 1.0) << f;
    }
}

TEST (Analyse, PuissancesDesBinsCommeUneTFDDirecte)
{
    // Two different noises in the two channels: each bin's power is the mean of the two
    // channels' one-sided powers, as a plain DFT of the Hann-windowed frame gives them.
    const int n = 8192;
    std::vector<float> g (n), d (n);
    kit::Alea hasard (777);
    auto alea = [&] { return hasard.blancf(); };
    for (int i = 0; i < n; ++i)
    {
        g[(size_t) i] = alea();
        d[(size_t) i] = 0.3f * alea() + 0.2f * (float) std::sin (0.01 * i);
    }

    Banc banc;
    banc.jouer (n / 48000.0, [&] (std::uint64_t i) { return std::make_pair (g[(size_t) i], d[(size_t) i]); });
    const Analyse& m = banc.analyse();
    ASSERT_EQ (AccesMoteur::tramesAnalysees (m), 1.0);

    double sommeW2 = 0;
    for (int k = 0; k < n; ++k)
    {
        const double w = 0.5 - 0.5 * std::cos (2 * pi * k / n);
        sommeW2 += w * w;
    }
    for (int bin : { 1, 2, 7, 100, 1000, 2731, 4095 })
    {
        std::complex<double> l, r;
        for (int k = 0; k < n; ++k)
        {
            const double w = 0.5 - 0.5 * std::cos (2 * pi * k / n);
            const std::complex<double> e = std::polar (1.0, -2 * pi * (double) bin * k / n);
            l += w * (double) g[(size_t) k] * e;
            r += w * (double) d[(size_t) k] * e;
        }
        const double attendu = 0.5 * (std::norm (l) + std::norm (r)) * 2.0 / (n * sommeW2);
        EXPECT_NEAR (AccesMoteur::spectrePuissance (m)[(size_t) bin], attendu, 1e-9 * attendu + 1e-15) << bin;
    }
}

TEST (Analyse, LargeurStereo)
{
    Banc mono;
    mono.jouer (1.0, aideEcoute::ton (440, 0.5));
    EXPECT_GT (sommeCases (mono.analyse(), &Analyse::Case::milieu), 0.0);
    EXPECT_EQ (sommeCases (mono.analyse(), &Analyse::Case::cote), 0.0);

    // Right at half the left: side/mid = (0.25 / 0.75)².
    Banc stereo;
    stereo.jouer (1.0, [] (std::uint64_t i) {
        const auto x = (float) std::sin (2 * pi * 440.0 * (double) i / 48000.0);
        return std::make_pair (x, 0.5f * x);
    });
    const Analyse& m = stereo.analyse();
    EXPECT_NEAR (sommeCases (m, &Analyse::Case::cote) / sommeCases (m, &Analyse::Case::milieu), 1.0 / 9.0, 1e-6);
}

TEST (Analyse, BlocsDeNiveauEtAttaques)
{
    // A steady tone: 100 blocks a second, all in the −9 dB bin, one attack at its onset.
    Banc continu;
    continu.jouer (1.0, blocs ([] (std::uint64_t) { return true; }));
    const Analyse& m = continu.analyse();
    EXPECT_EQ (m.histogrammeNombre()[120], 100.0);
    EXPECT_NEAR (m.histogrammeEnergie()[120], 100 * 0.125, 1e-5); // float samples
    EXPECT_EQ (m.attaques(), 1.0);

    // One loud block in five: every onset is an attack.
    Banc cinq;
    cinq.jouer (1.0, blocs ([] (std::uint64_t b) { return b % 5 == 0; }));
    EXPECT_EQ (cinq.analyse().attaques(), 20.0);
    EXPECT_EQ (cinq.analyse().histogrammeNombre()[0], 80.0); // digital silence sits in the lowest bin

    // One in four: the four blocks after an attack cannot count, so every other onset does.
    Banc quatre;
    quatre.jouer (1.0, blocs ([] (std::uint64_t b) { return b % 4 == 0; }));
    EXPECT_EQ (quatre.analyse().attaques(), 13.0);

    // Loud, quiet, loud, quiet: compared with two blocks back, only the first onset rises.
    Banc alterne;
    alterne.jouer (1.0, blocs ([] (std::uint64_t b) { return b % 2 == 0; }));
    EXPECT_EQ (alterne.analyse().attaques(), 1.0);
}

TEST (Analyse, SilencesIgnorees)
{
    // Digital silence and noise below −119 dB add no frame to any cell; noise at −100 dB
    // counts, but does not start the clock (that takes a frame above −70 dB). Digital silence
    // is not even analysed: a listen starts at its first sample that is not.
    kit::Alea alea (1);
    auto bruit = [&alea] (double amplitude) {
        return [&alea, amplitude] (std::uint64_t) {
            const auto x = (float) (amplitude * alea.blanc());
            return std::make_pair (x, x);
        };
    };
    const struct
    {
        double amplitude;
        bool compte;
        double trames;
    } cas[] = { { 0.0, false, 0.0 }, { 1e-6, false, 57.0 }, { 1e-4, true, 57.0 } }; // (240 000 − 8192) / 4096 + 1
    for (const auto& c : cas)
    {
        Banc banc;
        banc.jouer (5.0, bruit (c.amplitude));
        const Analyse& m = banc.analyse();
        EXPECT_EQ (AccesMoteur::tramesAnalysees (m), c.trames) << c.amplitude;
        EXPECT_EQ (sommeCases (m, &Analyse::Case::nombre) > 0, c.compte) << c.amplitude;
        EXPECT_EQ (AccesMoteur::premiereTrameForte (m), -1.0);
        EXPECT_EQ (banc.instantane().secondesEcoulees, 0.0);
    }
}

TEST (Analyse, EchantillonsNonFinis)
{
    // A burst of NaN and a lone infinity in a tone: the frames that hold them are dropped and
    // every statistic stays finite; the rest of the tone is analysed as usual.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Banc banc;
    const auto ton = aideEcoute::ton (1000, 0.5);
    banc.jouer (4.0, [&] (std::uint64_t n) {
        if (n >= 48000 && n < 48010)
            return std::make_pair (nan, nan);
        if (n == 144000)
            return std::make_pair (inf, 0.0f);
        return ton (n);
    });
    const Analyse& m = banc.analyse();
    for (const auto& c : m.cellules())
    {
        EXPECT_TRUE (std::isfinite (c.energie));
        EXPECT_TRUE (std::isfinite (c.milieu));
        EXPECT_TRUE (std::isfinite (c.cote));
        for (double b : c.bandes)
            EXPECT_TRUE (std::isfinite (b));
    }
    for (int b = 0; b < 140; ++b)
        EXPECT_TRUE (std::isfinite (m.histogrammeEnergie()[b])) << b;

    const double comptees = sommeCases (m, &Analyse::Case::nombre);
    EXPECT_LE (comptees, AccesMoteur::tramesAnalysees (m) - 4); // each bad sample lies in two frames
    EXPECT_GE (comptees, AccesMoteur::tramesAnalysees (m) - 5);
    const auto vue = banc.instantane();
    EXPECT_GT (vue.secondesSon, 3.0);
}
