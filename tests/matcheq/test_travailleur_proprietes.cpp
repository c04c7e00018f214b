// Properties of a listen measured at its end, on the profile the worker publishes: the
// background noise it heard in the quiet passages, and the stereo width of the sound. The
// worker is driven by hand, without its thread (see AideEcoute.h).

#include "commun/AideEcoute.h"
#include "commun/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
constexpr double fs = 48000.0;

/** A source that is loud white noise (±0.5, about −10.8 dB) except in the gaps `calme` marks,
    where it is the same noise scaled by `niveauCalme`. The same in both channels. */
aideEcoute::Source avecCalmes (std::function<bool (double)> calme, double niveauCalme)
{
    return [alea = kit::Alea (4321u), calme, niveauCalme] (std::uint64_t n) mutable {
        const double x = alea.blanc() * (calme ((double) n / fs) ? niveauCalme : 1.0);
        return std::make_pair ((float) x, (float) x);
    };
}

/** Plays `source` until the listen is over and returns the learned profile. */
matcheq::Appris ecouter (const aideEcoute::Source& source)
{
    aideEcoute::Banc banc (fs);
    banc.jouer (45.0, source);
    const auto vue = banc.instantane();
    EXPECT_EQ (vue.phase, 2) << "the listen must be over";
    return vue.appris;
}

/** Mean over the grid points from 100 Hz to 10 kHz of a − b, in dB. */
double ecartMoyen (const matcheq::Spectre& a, const matcheq::Spectre& b)
{
    double somme = 0.0;
    int n = 0;
    for (int p = 0; p < matcheq::nbPoints; ++p)
        if (matcheq::frequencePoint (p) >= 100.0 && matcheq::frequencePoint (p) <= 10000.0)
        {
            somme += a[(size_t) p] - b[(size_t) p];
            ++n;
        }
    return somme / n;
}
} // namespace

TEST (TravailleurProprietes, LeBruitDeFondSEntendDansLesPassagesCalmes)
{
    // Loud passages of 2 s with a quiet second between them, 32 dB down: well below the sound
    // (more than 8 dB under its threshold, itself 20 dB under the sound) and far above the
    // −115 dB floor. The background noise learned is that quiet floor, point by point.
    const double calme = std::pow (10.0, -32.0 / 20.0);
    const auto a = ecouter (avecCalmes ([] (double t) { return std::fmod (t, 3.0) >= 2.0; }, calme));
    ASSERT_TRUE (a.appris);
    ASSERT_TRUE (a.aBruit);
    EXPECT_NEAR (ecartMoyen (a.bruit, a.spectre), -32.0, 1.5);
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        if (matcheq::frequencePoint (p) >= 100.0 && matcheq::frequencePoint (p) <= 10000.0)
        {
            EXPECT_NEAR (a.bruit[(size_t) p] - a.spectre[(size_t) p], -32.0, 3.0) << matcheq::frequencePoint (p);
        }
    }
}

TEST (TravailleurProprietes, PasDeBruitDeFondSansAssezDeTramesCalmesAuDessusDe115dB)
{
    // None is learned from a quiet gap too short to hold eight analysis frames (about 0.7 s),
    // nor from quiet passages below −115 dB, nor from passages less than 8 dB under the
    // threshold of sound (20 dB under the sound's mean power, the gaps included).
    const struct
    {
        const char* nom;
        std::function<bool (double)> calme;
        double niveau;
        bool bruit;
    } cas[] = {
        { "one gap of 0.4 s", [] (double t) { return t >= 5.0 && t < 5.4; }, std::pow (10.0, -32.0 / 20.0), false },
        { "one gap of 1.5 s", [] (double t) { return t >= 5.0 && t < 6.5; }, std::pow (10.0, -32.0 / 20.0), true },
        { "gaps at −117 dB", [] (double t) { return std::fmod (t, 3.0) >= 2.0; }, std::pow (10.0, (-117.0 + 10.8) / 20.0), false },
        { "gaps at −110 dB", [] (double t) { return std::fmod (t, 3.0) >= 2.0; }, std::pow (10.0, (-110.0 + 10.8) / 20.0), true },
        { "gaps 25 dB down: under the sound, not 8 dB under its threshold", [] (double t) { return std::fmod (t, 3.0) >= 2.0; },
          std::pow (10.0, -25.0 / 20.0), false },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto a = ecouter (avecCalmes (c.calme, c.niveau));
        ASSERT_TRUE (a.appris);
        EXPECT_EQ (a.aBruit, c.bruit);
        if (! c.bruit)
        {
            for (float v : a.bruit)
                EXPECT_EQ (v, matcheq::niveauVide);
        }
    }
}

TEST (TravailleurProprietes, LargeurStereoEnFinDEcoute)
{
    // Side over mid energy of the sound: 0 for mono, about 1 for two unrelated channels,
    // (1 − g)² / (1 + g)² for a right channel g times the left, growing toward anti-phase; an
    // exact anti-phase pair has no mid at all and reads 0. Quiet passages do not count.
    using Paire = std::pair<float, float>;
    const auto paire = [] (double gauche, double droite) { return Paire ((float) gauche, (float) droite); };
    const struct
    {
        const char* nom;
        aideEcoute::Source source;
        double largeur, tolerance;
    } cas[] = {
        { "mono", [a = kit::Alea (1u), paire] (std::uint64_t) mutable { const double x = a.blanc(); return paire (x, x); }, 0.0, 1e-9 },
        { "unrelated", [a = kit::Alea (2u), b = kit::Alea (3u), paire] (std::uint64_t) mutable { return paire (a.blanc(), b.blanc()); }, 1.0, 0.03 },
        { "right = left / 2", [a = kit::Alea (4u), paire] (std::uint64_t) mutable { const double x = a.blanc(); return paire (x, 0.5 * x); }, 1.0 / 9.0, 1e-4 },
        { "right = −0.8 × left", [a = kit::Alea (5u), paire] (std::uint64_t) mutable { const double x = a.blanc(); return paire (x, -0.8 * x); }, 81.0, 0.1 },
        { "anti-phase", [a = kit::Alea (6u), paire] (std::uint64_t) mutable { const double x = a.blanc(); return paire (x, -x); }, 0.0, 0.0 },
        { "mono, with a quiet anti-phase floor",
          [a = kit::Alea (7u), paire] (std::uint64_t n) mutable {
              const double x = a.blanc();
              return std::fmod ((double) n / fs, 3.0) < 2.0 ? paire (x, x) : paire (0.06 * x, -0.06 * x);
          },
          0.0, 6e-4 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto a = ecouter (c.source);
        ASSERT_TRUE (a.appris);
        EXPECT_NEAR (a.largeur, c.largeur, c.tolerance);
    }
}
