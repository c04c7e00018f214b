#include "commun/AideTempsReel.h"
#include "commun/AccesMoteur.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

using namespace matcheq;

namespace
{
/** The equaliser written as plainly as it is defined, one sample, one band and one channel
    at a time, in the very order of operations the engine must keep. Whatever layout the
    engine uses to go fast, its output must equal this one bit for bit. */
class BoucleSimple
{
public:
    struct Bloc
    {
        aide::Gains gains {};
        aide::Table compensation {};
        float duree = 0;
        int nbBandes = 0;
    };

    void preparer (double fs)
    {
        frequence = fs > 1000.0 ? fs : 48000.0;
        utilisables = 0;
        while (utilisables < nbCloches && centreBande (utilisables) < 0.45 * frequence)
            ++utilisables;
        actives = std::min (utilisables, publiees);
        for (int i = 0; i < nbCloches; ++i)
        {
            const double f = std::min (centreBande (i), 0.49 * frequence);
            tangente[i] = std::tan (nombres::pi * f / frequence);
            coefs[i] = cloche (tangente[i], applique[i]);
        }
        remettreAZero();
    }

    void remettreAZero()
    {
        for (auto& canal : memoire)
            for (auto& m : canal)
                m[0] = m[1] = 0.0;
    }

    void recevoir (const Bloc& b)
    {
        const double p = dureeFondu > 0.0 ? ecoule / dureeFondu : 1.0;
        const double s = (3.0 - 2.0 * p) * p * p;
        for (int i = 0; i < nbCloches; ++i)
            depart[i] = recu ? (float) (depart[i] + ((double) cible[i] - depart[i]) * s) : 0.0f;
        for (int e = 0; e < nbCompensations; ++e)
            compDepart[e] = recu ? (float) (compDepart[e] + ((double) compCible[e] - compDepart[e]) * s) : 0.0f;
        for (int i = 0; i < nbCloches; ++i)
            cible[i] = i < b.nbBandes ? b.gains[(size_t) i] : 0.0f;
        for (int e = 0; e < nbCompensations; ++e)
            compCible[e] = b.compensation[(size_t) e];
        publiees = std::clamp (b.nbBandes, 0, nbCloches);
        actives = std::min (utilisables, publiees);
        dureeFondu = std::max ((double) b.duree, 0.0);
        ecoule = 0.0;
        recu = true;
    }

    void traiter (float* gauche, float* droite, int n, float amount, bool bypass)
    {
        if (! recu)
            return;
        const double a = amount > 0.0f ? std::min ((double) amount, 2.0) : 0.0;
        float* canaux[2] = { gauche, droite };
        const int nbCanaux = droite != gauche ? 2 : 1;
        for (int debut = 0; debut < n; debut += 32)
        {
            const int m = std::min (32, n - debut);
            const double dt = m / frequence;
            if (dureeFondu > ecoule)
                ecoule = std::min (ecoule + dt, dureeFondu);
            const double p = dureeFondu > 0.0 ? ecoule / dureeFondu : 1.0;
            const double s = (3.0 - 2.0 * p) * p * p;
            if (lisse < 0.0)
                intermediaire = lisse = a;
            const double r = 1.0 - std::exp (-dt / 0.025);
            intermediaire += (a - intermediaire) * r;
            lisse += (intermediaire - lisse) * r;
            if (std::abs (intermediaire - a) <= 1e-5 && std::abs (lisse - a) <= 1e-5)
                intermediaire = lisse = a;
            rampe = bypass ? std::max (rampe - dt / 0.03, 0.0) : std::min (rampe + dt / 0.03, 1.0);
            const double f = lisse * (3.0 - 2.0 * rampe) * rampe * rampe;

            bool change[nbCloches] {};
            Coefs avant[nbCloches];
            for (int i = 0; i < actives; ++i)
            {
                const float g = (float) (((double) depart[i] + ((double) cible[i] - depart[i]) * s) * f);
                avant[i] = coefs[i];
                change[i] = g != applique[i];
                if (change[i])
                {
                    applique[i] = g;
                    coefs[i] = cloche (tangente[i], g);
                }
            }

            const double x = 32.0 * f;
            const int e = std::min ((int) std::floor (x), 63);
            const double t = x - e;
            const double cd = compDepart[e] + ((double) compDepart[e + 1] - compDepart[e]) * t;
            const double cc = compCible[e] + ((double) compCible[e + 1] - compCible[e]) * t;
            const double v = cd + (cc - cd) * s;
            const double l = v == 0.0 ? 1.0 : std::pow (10.0, v / 20.0);
            fondu = (float) s;
            facteur = (float) f;
            compensation = (float) v;

            for (int c = 0; c < nbCanaux; ++c)
            {
                float* y = canaux[c] + debut;
                for (int i = 0; i < actives; ++i)
                {
                    double& s1 = memoire[c][i][0];
                    double& s2 = memoire[c][i][1];
                    for (int j = 0; j < m; ++j)
                    {
                        Coefs co = coefs[i];
                        if (change[i] && j < m - 1)
                        {
                            const double part = (double) (j + 1) / m;
                            co.k = avant[i].k + (coefs[i].k - avant[i].k) * part;
                            co.m1 = avant[i].m1 + (coefs[i].m1 - avant[i].m1) * part;
                            co.a1 = 1.0 / (1.0 + tangente[i] * (tangente[i] + co.k));
                            co.a2 = tangente[i] * co.a1;
                            co.a3 = tangente[i] * co.a2;
                        }
                        const double xx = y[j];
                        const double u = xx - s2;
                        const double bp = co.a1 * s1 + co.a2 * u;
                        const double lp = s2 + co.a2 * s1 + co.a3 * u;
                        s1 = 2.0 * bp - s1;
                        s2 = 2.0 * lp - s2;
                        y[j] = (float) (xx + co.m1 * bp);
                    }
                    if (! std::isfinite (s1) || ! std::isfinite (s2))
                        s1 = s2 = 0.0;
                }
                for (int j = 0; j < m; ++j)
                {
                    if (l != lineaire)
                        y[j] = (float) (y[j] * (lineaire + (j + 1) * (l - lineaire) / m));
                    else if (l != 1.0)
                        y[j] = (float) (y[j] * l);
                }
            }
            lineaire = l;
        }
    }

    float fondu = 0, facteur = 0, compensation = 0;

    /** Memory `k` (0: s1, 1: s2) of bell `i` on channel `c`. */
    double etat (int c, int i, int k) const { return memoire[c][i][k]; }

private:
    struct Coefs
    {
        double a1, a2, a3, m1, k;
    };

    static Coefs cloche (double g, float gain)
    {
        const double a = std::pow (10.0, (double) gain / 40.0);
        Coefs c;
        c.k = 1.0 / (3.0 * a);
        c.m1 = c.k * (a * a - 1.0);
        c.a1 = 1.0 / (1.0 + g * (g + c.k));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        return c;
    }

    double frequence = 48000;
    int utilisables = nbCloches, publiees = 0, actives = 0;
    double tangente[nbCloches] {};
    Coefs coefs[nbCloches] {};
    float applique[nbCloches] {};
    double memoire[2][nbCloches][2] {};
    bool recu = false;
    float depart[nbCloches] {}, cible[nbCloches] {};
    float compDepart[nbCompensations] {}, compCible[nbCompensations] {};
    double dureeFondu = 0, ecoule = 0;
    double intermediaire = -1, lisse = -1, rampe = 1, lineaire = 1;
};

/** Units in the last place between two floats; 0 for two NaNs or two equal infinities, and
    more than any tolerance when only one of them is not finite. */
long long ulps (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b) ? 0 : std::numeric_limits<long long>::max();
    if (std::isinf (a) || std::isinf (b))
        return a == b ? 0 : std::numeric_limits<long long>::max();
    auto rang = [] (float x) {
        std::int32_t i;
        std::memcpy (&i, &x, sizeof i);
        return i < 0 ? -(long long) (i & 0x7fffffff) : (long long) i;
    };
    return std::llabs (rang (a) - rang (b));
}

/** Largest difference between the engine's and the reference's outputs of one block, in
    units in the last place. */
long long pireEcart (const std::vector<float>& a, const std::vector<float>& b)
{
    long long pire = a.size() == b.size() ? 0 : std::numeric_limits<long long>::max();
    for (size_t j = 0; j < a.size() && j < b.size(); ++j)
        pire = std::max (pire, ulps (a[j], b[j]));
    return pire;
}

/** Largest difference between the engine's memories and the reference's, relative to the
    larger of the two memories of that bell and channel (both memories of a bell carry the
    same signal; one alone may pass through 0). Both exactly equal, NaNs included, count 0. */
double pireEcartEtats (Moteur& moteur, const BoucleSimple& reference)
{
    double pire = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < nbCloches; ++i)
        {
            const auto& memoires = AccesMoteur::memoires (AccesMoteur::egaliseur (moteur));
            const double e[2] = { memoires.s1[i][c], memoires.s2[i][c] };
            const double r[2] = { reference.etat (c, i, 0), reference.etat (c, i, 1) };
            const double echelle = std::max ({ std::abs (e[0]), std::abs (e[1]), std::abs (r[0]), std::abs (r[1]) });
            for (int k = 0; k < 2; ++k)
            {
                if (std::memcmp (&e[k], &r[k], sizeof (double)) == 0)
                    continue;
                const double ecart = std::abs (e[k] - r[k]) / echelle;
                pire = std::max (pire, std::isfinite (ecart) ? ecart : std::numeric_limits<double>::infinity());
            }
        }
    return pire;
}

/** Differences between a kernel and the reference: the largest of an output, in float units
    in the last place, and of a memory, relative. As a tolerance, 0 means the same bits. */
struct Ecarts
{
    long long ulps = 0;
    double etats = 0;
};
} // namespace

/** A long random life: designs of every size with fades short and long, Amount jumps,
    bypass toggles, new rates, resets, mono and stereo blocks of every length and the odd
    non-finite sample. The engine and the plain reference must never differ by more than
    `tolerance` (by one bit, when it is 0). */
static void vie (NoyauCloches noyau, bool calme, Ecarts tolerance, Ecarts& vus)
{
    // The events of the life, not its signal (that is the kit's noise, `aide::Bruit`).
    std::mt19937 hasard (calme ? 77u : 20240611u);
    auto uniforme = [&] (double a, double b) { return std::uniform_real_distribution<double> (a, b) (hasard); };
    auto entier = [&] (int a, int b) { return std::uniform_int_distribution<int> (a, b) (hasard); };

    auto moteur = aide::moteur (48000.0);
    AccesMoteur::choisirNoyau (AccesMoteur::egaliseur (*moteur), noyau);
    BoucleSimple reference;
    reference.preparer (48000.0);
    aide::Bruit bruit;
    float amount = 0.5f;
    bool bypass = false;
    const double frequences[] = { 48000, 44100, 96000, 22050, 8000, 500 };
    for (int tour = 0; tour < 3000; ++tour)
    {
        // A calm life has long steady stretches, where chunks run together, and more
        // non-finite samples falling inside them.
        const int evenement = calme && tour % 40 != 0 ? 99 : entier (0, 99);
        if (evenement < 6)
        {
            BoucleSimple::Bloc b;
            for (auto& g : b.gains)
                g = (float) uniforme (-15.0, 12.0);
            for (int e = 1; e < nbCompensations; ++e)
                b.compensation[(size_t) e] = (float) uniforme (-6.0, 6.0);
            b.duree = (float) (entier (0, 3) == 0 ? 0.0 : uniforme (-0.1, 0.3));
            b.nbBandes = entier (-2, 31);
            AccesMoteur::transmission (*moteur).publier (b.gains.data(), b.compensation.data(), b.duree, b.nbBandes);
            reference.recevoir (b);
        }
        else if (evenement < 14)
            amount = (float) (entier (0, 2) == 0 ? 0.0 : uniforme (0.0, 2.5));
        else if (evenement < 18)
            bypass = ! bypass;
        else if (evenement == 18)
        {
            const double fs = frequences[entier (0, 5)];
            moteur->preparer (fs);
            reference.preparer (fs);
        }
        else if (evenement == 19)
        {
            moteur->reinitialiserFiltres();
            reference.remettreAZero();
        }

        const int n = entier (0, 4) == 0 ? entier (1, 4096) : entier (1, 300);
        const bool stereo = entier (0, 3) != 0;
        auto g = bruit.bloc (n), d = bruit.bloc (n);
        if (entier (0, calme ? 12 : 200) == 0)
            g[(size_t) entier (0, n - 1)] = std::numeric_limits<float>::infinity();
        auto gr = g, dr = d;

        float* canaux[2] = { g.data(), d.data() };
        moteur->traiter (canaux, stereo ? 2 : 1, n, amount, bypass);
        reference.traiter (gr.data(), stereo ? dr.data() : gr.data(), n, amount, bypass);

        const long long ulpsBloc = std::max (pireEcart (g, gr), pireEcart (d, dr));
        const double etatsBloc = pireEcartEtats (*moteur, reference);
        vus.ulps = std::max (vus.ulps, ulpsBloc);
        vus.etats = std::max (vus.etats, etatsBloc);
        EXPECT_LE (ulpsBloc, tolerance.ulps) << "tour " << tour;
        EXPECT_LE (etatsBloc, tolerance.etats) << "tour " << tour;
        if (::testing::Test::HasFailure())
            return;
        ASSERT_EQ (moteur->fondu(), reference.fondu) << tour;
        ASSERT_EQ (moteur->facteur(), reference.facteur) << tour;
        ASSERT_EQ (moteur->compensation(), reference.compensation) << tour;
    }
}

/** A kernel to hold to the reference, with how closely. */
struct NoyauEssaye
{
    const char* nom;
    NoyauCloches noyau;
    Ecarts tolerance;
};

/** The baseline kernel gives the plain loop's bits; the wide ones fuse their multiply-adds and
    stay within a few units in the last place of every float output, their memories within
    1e-9 of the reference's. */
static std::array<NoyauEssaye, 3> noyauxEssayes()
{
    const Ecarts exacte {}, fusionnee { 4, 1e-9 };
    return { { { "base", noyauDeBase(), exacte },
               { "AVX2", noyauAvx2(), fusionnee },
               { "AVX-512", noyauAvx512(), fusionnee } } };
}

TEST (TempsReelReference, ChaqueNoyauSuitLaReference)
{
    for (const auto& n : noyauxEssayes())
    {
        if (n.noyau == nullptr)
            continue; // not on this processor
        SCOPED_TRACE (n.nom);
        for (bool calme : { false, true })
        {
            Ecarts vus;
            vie (n.noyau, calme, n.tolerance, vus);
            std::printf ("%-8s %s: largest difference %lld ulp, memories %.3g relative\n", n.nom,
                         calme ? "calm" : "busy", vus.ulps, vus.etats);
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ (AccesMoteur::noyauEnService (AccesMoteur::egaliseur (*aide::moteur())), noyauLePlusRapide());
#if defined(__aarch64__)
    EXPECT_EQ (noyauLePlusRapide(), noyauDeBase()); // ARM runs the baseline kernel, held to the bit above
#endif
}

/** Every bell running in steady state, stereo blocks long enough for the kernels' middle steps,
    and one non-finite sample somewhere in them: each band's memories go back to 0 at the end of
    the chunk it poisoned, as in the plain loop, and the following chunks and blocks come out as
    the reference's. */
TEST (TempsReelReference, NonFiniAuMilieuDUnBlocLong)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int bloc, position;
        float valeur;
    } cas[] = {
        { 256, 5, inf },      // first chunk of a block
        { 256, 100, nan },    // middle of a block
        { 256, 223, -inf },   // last sample of a chunk
        { 1024, 300, inf },   // middle of a long wave
        { 1024, 1000, nan },  // last chunk of a block
        { 4096, 2047, -inf }, // last sample of a wave, with more waves after it
    };
    for (const auto& n : noyauxEssayes())
    {
        if (n.noyau == nullptr)
            continue; // not on this processor
        for (const auto& c : cas)
        {
            SCOPED_TRACE (::testing::Message() << n.nom << ", block " << c.bloc << ", sample " << c.position);
            auto moteur = aide::moteur (48000.0);
            AccesMoteur::choisirNoyau (AccesMoteur::egaliseur (*moteur), n.noyau);
            BoucleSimple reference;
            reference.preparer (48000.0);
            BoucleSimple::Bloc b;
            b.gains = aide::alternes (6.0f);
            b.compensation = aide::compensationLineaire (-3.0f);
            b.nbBandes = nbCloches;
            AccesMoteur::transmission (*moteur).publier (b.gains.data(), b.compensation.data(), b.duree, b.nbBandes);
            reference.recevoir (b);

            aide::Bruit bruit;
            for (int k = 0; k < 4; ++k) // the correction in force, the poisoned block, two after it
            {
                auto g = bruit.bloc (c.bloc), d = bruit.bloc (c.bloc);
                if (k == 1)
                    g[(size_t) c.position] = c.valeur;
                auto gr = g, dr = d;
                float* canaux[2] = { g.data(), d.data() };
                moteur->traiter (canaux, 2, c.bloc, 1.0f, false);
                reference.traiter (gr.data(), dr.data(), c.bloc, 1.0f, false);
                EXPECT_LE (std::max (pireEcart (g, gr), pireEcart (d, dr)), n.tolerance.ulps) << "block " << k;
                EXPECT_LE (pireEcartEtats (*moteur, reference), n.tolerance.etats) << "block " << k;
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}
