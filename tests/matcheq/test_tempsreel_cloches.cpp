#include "commun/AideTempsReel.h"
#include "commun/AccesMoteur.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace matcheq;

namespace
{
/** The analogue bell (Q = 3) mapped by the bilinear transform prewarped at its centre,
    written from its definition: the response the correction design fits with. */
double modele (double f, double centre, double gain, double fs)
{
    if (gain == 0.0)
        return 0.0;
    const double omega = std::tan (nombres::pi * std::min (f, 0.4999 * fs) / fs) / std::tan (nombres::pi * std::min (centre, 0.49 * fs) / fs);
    const double a = std::pow (10.0, gain / 40.0);
    const std::complex<double> haut (1.0 - omega * omega, omega * a / 3.0);
    const std::complex<double> bas (1.0 - omega * omega, omega / (a * 3.0));
    return 20.0 * std::log10 (std::abs (haut) / std::abs (bas));
}

/** Magnitude in dB of a real signal's spectrum at one frequency (direct sum). */
double magnitude (const std::vector<float>& x, double f, double fs)
{
    const std::complex<double> pas = std::polar (1.0, -2.0 * nombres::pi * f / fs);
    std::complex<double> rotation = 1.0, somme = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        somme += (double) x[n] * rotation;
        rotation *= pas;
        if ((n & 1023) == 1023)
            rotation = std::polar (1.0, -2.0 * nombres::pi * f / fs * (double) (n + 1));
    }
    return 20.0 * std::log10 (std::abs (somme));
}
} // namespace

TEST (Cloches, ReponseImpulsionnelleSuitLeModele)
{
    aide::Gains gains {};
    gains[1] = 6.0f;
    gains[8] = -6.0f;
    gains[14] = 6.0f;
    gains[17] = -6.0f;
    gains[23] = 6.0f;
    gains[27] = -6.0f;

    const struct
    {
        const char* nom;
        NoyauCloches noyau;
    } noyaux[] = {
        { "base", noyauDeBase() },
        { "AVX2", noyauAvx2() },
        { "AVX-512", noyauAvx512() },
    };
    for (const auto& noyau : noyaux)
    {
        if (noyau.noyau == nullptr)
            continue; // not on this processor
        SCOPED_TRACE (noyau.nom);
        for (double fs : { 44100.0, 48000.0, 96000.0 })
        {
            auto m = aide::moteur (fs);
            AccesMoteur::choisirNoyau (AccesMoteur::egaliseur (*m), noyau.noyau);
            aide::publier (*m, gains);
            aide::avancer (*m, 32); // the chunk where the coefficients glide in from flat

            const int n = 1 << 17;
            std::vector<float> g ((size_t) n, 0.0f), d ((size_t) n, 0.0f);
            g[0] = 1.0f;
            aide::traiter (*m, g, d, 256);
            ASSERT_EQ (m->compensation(), 0.0f);

            double pire = 0.0;
            for (double f = 20.0; f <= 0.4 * fs; f *= std::pow (2.0, 1.0 / 24.0))
            {
                double attendu = 0.0;
                for (int i = 0; i < nbCloches; ++i)
                    attendu += modele (f, centreBande (i), gains[(size_t) i], fs);
                const double mesure = magnitude (g, f, fs);
                pire = std::max (pire, std::abs (mesure - attendu));
                EXPECT_NEAR (mesure, attendu, 0.1) << f << " Hz at " << fs;
            }
            EXPECT_LT (pire, 0.1) << fs;
        }
    }
}

// A measuring build's cap narrows the kernel; it never names one this processor lacks, and
// anything it does not know leaves the widest.
TEST (Cloches, NoyauNommeNeDepassePasLeProcesseur)
{
    const NoyauCloches avx2 = noyauAvx2() != nullptr ? noyauAvx2() : noyauDeBase();
    const NoyauCloches large = noyauAvx512() != nullptr ? noyauAvx512() : avx2;
    const struct
    {
        const char* valeur;
        NoyauCloches attendu;
    } cas[] = {
        { nullptr, large },
        { "", large },
        { "base", noyauDeBase() },
        { "avx2", avx2 },
        { "avx512", large },
        { "AVX2", large },
        { "avx2 ", large },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.valeur == nullptr ? "(unset)" : c.valeur);
        EXPECT_EQ (noyauNomme (c.valeur), c.attendu);
        EXPECT_STREQ (nomNoyau (noyauNomme (c.valeur)), nomNoyau (c.attendu));
    }
    EXPECT_STRNE (nomNoyau (large), "?");
}
