// Properties of a correction design measured on what it produces: where the target line
// sits, how much of the broad trend and of the fine detail is corrected, how the correction
// fades at the ends of the useful zone, how it is kept level-neutral, where the search for
// the peak stops, and how the bells are fitted outside the zone. Figures come from the
// design's outputs, never from the formulas that make them.

#include "commun/Profils.h"
#include "matcheq/Conception.h"
#include "matcheq/ModeleCloche.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace matcheq;
using kit::bosse;
using kit::profilDe;
using kit::spectreDe;
using kit::spectrePlat;

namespace
{
/** The summed dB response of the fitted bells at `f`. */
double reponse (const Cloches& c, double f)
{
    double somme = 0.0;
    for (int k = 0; k < c.nbBandes; ++k)
        somme += reponseCloche (f, centreBande (k), c.gains[(size_t) k], c.frequence);
    return somme;
}

/** K-weighted energy of a learned spectrum through a correction, as the loudness alignment
    sees it: the points below 0.49 · fs that hold a level. */
double energieK (const Spectre& spectre, const std::array<double, nbPoints>& correction, double fs)
{
    double e = 0.0;
    for (int i = 0; i < nbPoints; ++i)
        if (frequencePoint (i) < 0.49 * fs && spectre[(size_t) i] > seuilVide)
            e += poidsK (frequencePoint (i)) * std::pow (10.0, (spectre[(size_t) i] + correction[(size_t) i]) / 10.0);
    return e;
}

/** The correction at grid position u (6 · log2(f/20)), linear between points. */
double interpoler (const Spectre& s, double u)
{
    const int j = (int) std::clamp (std::floor (u), 0.0, (double) nbPoints - 2);
    const double t = std::clamp (u - j, 0.0, 1.0);
    return s[(size_t) j] * (1.0 - t) + s[(size_t) j + 1] * t;
}

/** Summed dB response of bells with these gains at `f`, 48 kHz. */
template <typename Gains>
double reponseGains (const Gains& gains, double f)
{
    double somme = 0.0;
    for (int k = 0; k < nbCloches; ++k)
        somme += reponseCloche (f, centreBande (k), (double) gains[(size_t) k], 48000.0);
    return somme;
}

/** Worst gap between the bells and the curve over the useful zone's grid points. */
template <typename Gains>
double ecartDansLaZone (const Courbe& courbe, const Gains& gains)
{
    double pire = 0.0;
    for (int i = courbe.zoneDebut; i <= courbe.zoneFin; ++i)
        pire = std::max (pire, std::abs (reponseGains (gains, frequencePoint (i)) - courbe.correction[(size_t) i]));
    return pire;
}

/** The 29 bells fitted to `courbe.correction` at 48 kHz without damping: ten plain
    Gauss–Newton rounds from the curve's values at the band centres, on a grid of twelve
    points per octave below 20 kHz, points outside the zone weighing 8 where the bells raise
    and 1.5 elsewhere, gains kept within −15 … +12 dB. */
std::array<double, nbCloches> ajustementLibre (const Courbe& courbe, double fs)
{
    constexpr int n = nbCloches;
    std::array<double, n> g {};
    for (int k = 0; k < n; ++k)
        g[(size_t) k] = interpoler (courbe.correction, 6.0 * std::log2 (centreBande (k) / 20.0));
    std::vector<double> f, cible, dedans;
    for (int m = 0; 20.0 * std::pow (2.0, m / 12.0) < std::min (0.45 * fs, 20000.0); ++m)
    {
        const double fm = 20.0 * std::pow (2.0, m / 12.0);
        const bool dansZone = fm >= frequencePoint (courbe.zoneDebut) * std::pow (2.0, -1.0 / 12.0) * (1 - 1e-12)
                              && fm <= frequencePoint (courbe.zoneFin) * std::pow (2.0, 1.0 / 12.0) * (1 + 1e-12);
        f.push_back (fm);
        dedans.push_back (dansZone ? 1.0 : 0.0);
        cible.push_back (dansZone ? interpoler (courbe.correction, m / 2.0) : 0.0);
    }
    for (int tour = 0; tour < 10; ++tour)
    {
        double h[n][n + 1] {};
        for (size_t p = 0; p < f.size(); ++p)
        {
            double r = 0.0, j[n];
            for (int k = 0; k < n; ++k)
            {
                const double seule = reponseCloche (f[p], centreBande (k), g[(size_t) k], fs);
                j[k] = (reponseCloche (f[p], centreBande (k), g[(size_t) k] + 0.01, fs) - seule) / 0.01;
                r += seule;
            }
            const double w = dedans[p] != 0.0 ? 1.0 : (r > 0.0 ? 8.0 : 1.5);
            for (int a = 0; a < n; ++a)
            {
                for (int b = 0; b < n; ++b)
                    h[a][b] += w * j[a] * j[b];
                h[a][n] += w * j[a] * (cible[p] - r);
            }
        }
        for (int c = 0; c < n; ++c) // Gauss–Jordan with partial pivoting
        {
            int pivot = c;
            for (int a = c + 1; a < n; ++a)
                if (std::abs (h[a][c]) > std::abs (h[pivot][c]))
                    pivot = a;
            std::swap (h[c], h[pivot]);
            for (int a = 0; a < n; ++a)
                if (a != c)
                {
                    const double facteur = h[a][c] / h[c][c];
                    for (int b = c; b <= n; ++b)
                        h[a][b] -= facteur * h[c][b];
                }
        }
        for (int k = 0; k < n; ++k)
            g[(size_t) k] = std::clamp (g[(size_t) k] + h[k][n] / h[k][k], -15.0, 12.0);
    }
    return g;
}
} // namespace

TEST (ConceptionProprietes, LaCibleTraverseLaMoyenneDesNiveauxForts)
{
    // The target line runs through the level-weighted mean of the smoothed spectrum: a level
    // shift moves it by as much, and quiet stretches (21 dB or more below the peak) do not
    // pull it down. "Mix / bus complet" searches 30 Hz … 16 kHz: points 4 … 57.
    const auto calmeEnHaut = [] (double x) { return x > std::log2 (5.0) ? -25.0 : 0.0; }; // −25 dB above 5 kHz
    const struct
    {
        const char* nom;
        std::function<double (double)> niveau;
        double fort;
    } cas[] = {
        { "flat at 0 dB", [] (double) { return 0.0; }, 0.0 },
        { "flat at +12 dB", [] (double) { return 12.0; }, 12.0 },
        { "bumps of ±5 dB at −20 dB", [] (double x) { return -20.0 + bosse (x, -1.0, 5.0, 0.4) + bosse (x, 2.0, -5.0, 0.4); }, -20.0 },
        { "quiet top", calmeEnHaut, 0.0 },
    };
    for (const auto& c : cas)
    {
        const auto r = concevoir (profilDe (spectreDe (c.niveau)), 48000.0);
        const Courbe& k = r.courbe;
        ASSERT_TRUE (k.valide) << c.nom;
        EXPECT_EQ (k.zoneDebut, 4) << c.nom;
        EXPECT_EQ (k.zoneFin, 57) << c.nom;

        // Pink target: a level line; it sits at the loud part's level...
        for (int i = k.zoneDebut; i <= k.zoneFin; ++i)
            EXPECT_NEAR (k.visee[(size_t) i], k.visee[(size_t) k.zoneDebut], 1e-4) << c.nom;
        EXPECT_NEAR (k.visee[(size_t) k.zoneDebut], c.fort, 0.5) << c.nom;

        // ... and the loud points lie around it, as much above as below.
        double somme = 0.0;
        int n = 0;
        for (int i = k.zoneDebut; i <= k.zoneFin; ++i)
            if (k.lisse[(size_t) i] > c.fort - 10.0)
            {
                somme += k.lisse[(size_t) i] - k.visee[(size_t) i];
                ++n;
            }
        EXPECT_NEAR (somme / n, 0.0, 0.4) << c.nom;
    }
}

TEST (ConceptionProprietes, TendanceEtDetailCorrigesALeurPart)
{
    // A broad parabola is all trend; a ripple of two-thirds of an octave is all detail. Where
    // the design cuts, it removes the family's share of each: trend 0.25 and detail 0.8 for
    // "Mix / bus complet", 0.4 and 1.0 for "Voix", 0.25 and 0.6 for "Basse / 808".
    const struct
    {
        int famille;
        double tendance, detail;
    } cas[] = { { 13, 0.25, 0.8 }, { 6, 0.4, 1.0 }, { 5, 0.25, 0.6 } };
    const auto parabole = spectreDe ([] (double x) { return -0.5 * (x + 0.5) * (x + 0.5); });
    Spectre ondule {};
    for (int i = 0; i < nbPoints; ++i)
        ondule[(size_t) i] = (float) (-20.0 + 3.0 * std::sin (0.5 * matcheq::nombres::pi * i));
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.famille);
        // Each cut against the spectrum's height above the target line, away from the ends.
        const auto parts = [] (const Conception& r, double hauteurMin) {
            std::vector<double> p;
            for (int i = r.courbe.zoneDebut + 2; i <= r.courbe.zoneFin - 2; ++i)
            {
                const double ecart = r.courbe.lisse[(size_t) i] - r.courbe.visee[(size_t) i];
                if (ecart > hauteurMin)
                    p.push_back (r.etapes.limitee[(size_t) i] / -ecart);
            }
            return p;
        };
        const auto tendance = parts (concevoir (profilDe (parabole, c.famille), 48000.0), 1.0);
        EXPECT_GE (tendance.size(), 10u);
        for (double p : tendance)
            EXPECT_NEAR (p, c.tendance, 1e-3);
        const auto detail = parts (concevoir (profilDe (ondule, c.famille), 48000.0), 1.0);
        EXPECT_GE (detail.size(), 8u);
        for (double p : detail)
            EXPECT_NEAR (p, c.detail, 0.05);
    }
}

TEST (ConceptionProprietes, LaCorrectionSEteintAuxBordsDeLaZone)
{
    // A spectrum rising toward both ends of the zone asks for cuts growing toward them; the
    // correction fades out over the last two points instead: a third of the cut at the very
    // end, two thirds next to it, the full cut from the third point in. Seen through the final
    // three-point smoothing, against the smooth cut the points further in extend to the end,
    // that is about 0.38, 0.67 and 0.95 of it. Each case looks at an end where boosts are not
    // allowed, so that the loudness offset leaves it alone.
    const struct
    {
        int famille;
        int sens;
        double centre;
    } cas[] = {
        { 6, 1, 0.5 },  // "Voix", top: 90 Hz … 14 kHz, boosts only up to 4.5 kHz
        { 5, 1, -1.5 }, // "Basse / 808", top: 28 Hz … 6 kHz, boosts only up to 1.5 kHz
        { 3, -1, 3.0 }, // "Charley / cymbales", bottom: 250 Hz … 18 kHz, boosts only from 2.5 kHz
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.famille);
        const auto creux = spectreDe ([&] (double x) { return 0.8 * (x - c.centre) * (x - c.centre); });
        const auto r = concevoir (profilDe (creux, c.famille), 48000.0);
        const Courbe& k = r.courbe;
        ASSERT_TRUE (k.valide);
        const int bout = c.sens > 0 ? k.zoneFin : k.zoneDebut;
        const auto v = [&] (int d) { return (double) k.correction[(size_t) (bout - c.sens * d)]; };
        // The parabola through the points 3, 4 and 5 in, carried to the end.
        const auto sansFondu = [&] (int d) {
            return v (3) * (d - 4) * (d - 5) / 2.0 - v (4) * (d - 3) * (d - 5) + v (5) * (d - 3) * (d - 4) / 2.0;
        };
        ASSERT_LT (v (3), -0.5);
        EXPECT_NEAR (v (0) / sansFondu (0), 0.38, 0.04);
        EXPECT_NEAR (v (1) / sansFondu (1), 0.67, 0.04);
        EXPECT_NEAR (v (2) / sansFondu (2), 0.95, 0.04);
        EXPECT_EQ (k.correction[(size_t) (bout + c.sens)], 0.0f);
    }
}

TEST (ConceptionProprietes, AlignementDeSonieNeutreEtBienPlace)
{
    // Cutting a peak lowers the loudness; the offset added before the final smoothing brings
    // the K-weighted energy of the learned spectrum back to where it was, and raises only
    // where boosts are allowed ("Voix": 160 Hz … 4.5 kHz, "Mix / bus complet": 40 Hz … 12 kHz,
    // none a third of an octave beyond).
    const struct
    {
        int famille;
        double renfortBas, renfortHaut;
        double pic;
    } cas[] = {
        { 6, 160.0, 4500.0, 1.5 },
        { 6, 160.0, 4500.0, -2.5 },
        { 13, 40.0, 12000.0, 2.5 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.famille);
        SCOPED_TRACE (c.pic);
        const auto spectre = spectreDe ([&] (double x) { return -20.0 + bosse (x, c.pic, 12.0, 0.5); });
        const auto r = concevoir (profilDe (spectre, c.famille), 48000.0);
        const auto& e = r.etapes;
        ASSERT_TRUE (r.courbe.valide);
        const std::array<double, nbPoints> rien {};
        const double reference = energieK (spectre, rien, 48000.0);
        EXPECT_LT (10.0 * std::log10 (energieK (spectre, e.avantAlignement, 48000.0) / reference), -0.3)
            << "the cut lowers the loudness";
        EXPECT_NEAR (10.0 * std::log10 (energieK (spectre, e.alignee, 48000.0) / reference), 0.0, 1e-6);

        double plusHaut = 0.0;
        for (int i = r.courbe.zoneDebut; i <= r.courbe.zoneFin; ++i)
        {
            const double f = frequencePoint (i), ecart = e.alignee[(size_t) i] - e.avantAlignement[(size_t) i];
            plusHaut = std::max (plusHaut, ecart);
            EXPECT_GE (ecart, 0.0) << f;
            if (f < c.renfortBas * std::pow (2.0, -1.0 / 3.0) || f > c.renfortHaut * std::pow (2.0, 1.0 / 3.0))
            {
                EXPECT_EQ (ecart, 0.0) << f;
            }
        }
        EXPECT_GT (plusHaut, 0.3);
    }
}

TEST (ConceptionProprietes, LePicSeChercheSous42CentiemesDeLaFrequence)
{
    // A spectrum rising without end, present everywhere: the peak, and so the useful zone's
    // top, is the last grid point at or below 0.42 · fs (or the family's top, 16 kHz for
    // "Mix / bus complet"), however loud the points above it.
    const auto montant = spectreDe ([] (double x) { return 3.0 * x; });
    const struct
    {
        double fs;
        int fin;
    } cas[] = {
        { 23500.0, 53 }, // 9870 Hz: 9123 Hz in, 10240 Hz out (still below 0.45 · fs)
        { 32000.0, 56 }, // 13440 Hz: 12902 Hz in
        { 36000.0, 57 }, // 15120 Hz: 14482 Hz in
        { 48000.0, 57 }, // the family's 16 kHz first
        { 8000.0, 44 },  // 3360 Hz: 3225 Hz in, 3620 Hz out
    };
    for (const auto& c : cas)
    {
        const auto r = concevoir (profilDe (montant), c.fs);
        ASSERT_TRUE (r.courbe.valide) << c.fs;
        EXPECT_EQ (r.courbe.zoneFin, c.fin) << c.fs;
    }
}

TEST (ConceptionProprietes, HorsDeLaZoneLesClochesDebordentMoinsEnMontantQuEnDescendant)
{
    // A frozen curve with a step at the top of the zone: the bells cannot stop dead at the
    // zone's end and spill past it. A boost spilling out is weighed far more than a cut, so
    // the boost's spill is much smaller than the mirror cut's, and inside the two fits mirror
    // each other no more than that.
    auto profil = profilDe (spectrePlat (-20.0f));
    const auto zone = concevoir (profil, 48000.0).courbe;
    ASSERT_EQ (zone.zoneFin, 57);
    double debordement[2] {};
    for (const int signe : { 1, -1 })
    {
        profil.aCourbe = true;
        profil.correction.fill (0.0f);
        for (int i = 48; i <= zone.zoneFin; ++i)
            profil.correction[(size_t) i] = 6.0f * (float) signe;
        const auto r = concevoir (profil, 48000.0);
        double pire = 0.0;
        for (double f = frequencePoint (zone.zoneFin) * std::pow (2.0, 1.0 / 6.0); f < 0.45 * 48000.0; f *= std::pow (2.0, 1.0 / 24.0))
            pire = std::max (pire, signe * reponse (r.cloches, f));
        debordement[signe > 0 ? 0 : 1] = pire;
        EXPECT_NEAR (reponse (r.cloches, frequencePoint (52)), 6.0 * signe, 1.0);
    }
    EXPECT_GT (debordement[1], 0.5) << "a cut spills over";
    EXPECT_LT (debordement[0], 0.6 * debordement[1]) << "a boost spills far less";
}

TEST (ConceptionProprietes, LAjustementAmortiResteEnDecaDeLAjustementLibre)
{
    // The bells' fit is damped and pulled toward 0 dB. Against a free fit of the same bells
    // to the same curve (plain Gauss–Newton from the same start, same point weights, computed
    // here), the damped gains are smaller overall, the more so the harder the curve is to
    // follow, and follow it nearly as well. Three frozen curves, smooth to hard to follow.
    const struct
    {
        const char* nom;
        std::function<float (int)> valeur;
        double part;
    } cas[] = {
        { "plateau", [] (int i) { return i >= 12 && i <= 48 ? 4.0f : 0.0f; }, 0.999 },
        { "step", [] (int i) { return i >= 30 ? 6.0f : 0.0f; }, 0.999 },
        { "±6 dB every two points", [] (int i) { return (i / 2) % 2 == 0 ? 6.0f : -6.0f; }, 0.98 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        auto profil = profilDe (spectrePlat (-20.0f));
        profil.aCourbe = true;
        for (int i = 0; i < nbPoints; ++i)
            profil.correction[(size_t) i] = c.valeur (i);
        const auto r = concevoir (profil, 48000.0);
        ASSERT_EQ (r.cloches.nbBandes, nbCloches);

        const auto libre = ajustementLibre (r.courbe, 48000.0);
        double amorti2 = 0.0, libre2 = 0.0;
        for (int k = 0; k < nbCloches; ++k)
        {
            amorti2 += (double) r.cloches.gains[(size_t) k] * r.cloches.gains[(size_t) k];
            libre2 += libre[(size_t) k] * libre[(size_t) k];
        }
        EXPECT_LT (amorti2, c.part * libre2);
        EXPECT_GT (amorti2, 0.8 * libre2);
        EXPECT_LT (ecartDansLaZone (r.courbe, r.cloches.gains), ecartDansLaZone (r.courbe, libre) + 0.3);
    }
}
