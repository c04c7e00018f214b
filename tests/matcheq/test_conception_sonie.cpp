// Loudness through the real-time path, measured by an independent ITU-R BS.1770 meter.

#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"
#include "matcheq/Conception.h"
#include "matcheq/Moteur.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <iostream>
#include <vector>

using namespace matcheq;

namespace
{
// Synthesises periodic coloured noise, measures its spectrum as a learned profile, has the engine
// design a correction from it, and compares integrated loudness before and after the real-time
// path. The noise goes both to the grid analysis, whose result feeds the engine's worker, and to
// the independent meter, which gives the reference loudness. A second engine receives the same
// bell gains with zero compensation, so the test also shows how far loudness drifts without it.
// The analysis and the warm-up before rendering both depend on the signal repeating exactly every
// `longueur` samples.
constexpr double fs = 48000.0;
using nombres::pi;
// Has to stay a power of two for `transformer`. It is also 64 times the 4096-sample hop of the
// spectrum analysis, so the wrapped frames cover the period evenly.
constexpr int longueur = 1 << 18; // about 5.5 s, periodic

using Complexes = std::vector<std::complex<double>>;

/** In-place radix-2 transform; `inverse` without the 1/N. */
void transformer (Complexes& x, bool inverse)
{
    // The size must be a power of two, since the passes below double `taille` until it reaches n.
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Bit-reversal order: j counts with its carry running from the top bit down, clearing
        // leading ones and then setting the first zero. For n = 8 it goes 4, 2, 6, 1, 5, 3, 7. The
        // test i < j swaps a pair once; without it the second visit would undo the swap.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t taille = 2; taille <= n; taille <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi / (double) taille;
        const std::complex<double> pas (std::cos (angle), std::sin (angle));
        for (size_t debut = 0; debut < n; debut += taille)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < taille / 2; ++k)
            {
                // u has to be a copy, because its slot is overwritten before u - v is computed.
                const auto u = x[debut + k], v = x[debut + k + taille / 2] * w;
                x[debut + k] = u + v;
                x[debut + k + taille / 2] = u - v;
                w *= pas;
            }
        }
    }
}

/** Periodic noise with the given amplitude spectrum, scaled to an RMS of −23 dBFS. */
std::vector<float> bruitColore (const std::function<double (double)>& amplitude, unsigned graine)
{
    kit::Alea hasard (graine);
    Complexes x ((size_t) longueur);
    // Bin 0 is left out because the 1/f and 1/sqrt(f) shapes are infinite there; it and the
    // Nyquist bin stay zero.
    for (int k = 1; k < longueur / 2; ++k)
    {
        x[(size_t) k] = std::polar (amplitude (k * fs / longueur), 2.0 * pi * (hasard.blanc32() + 0.5));
        // Conjugate symmetry makes the inverse transform real, so only the real part is read
        // afterwards.
        x[(size_t) (longueur - k)] = std::conj (x[(size_t) k]);
    }
    transformer (x, true);
    double carres = 0.0;
    for (const auto& v : x)
        carres += v.real() * v.real();
    // Scaling to the measured RMS also absorbs the 1/N that the inverse transform omits.
    const double echelle = std::pow (10.0, -23.0 / 20.0) / std::sqrt (carres / longueur);
    std::vector<float> signal ((size_t) longueur);
    for (int i = 0; i < longueur; ++i)
        signal[(size_t) i] = (float) (x[(size_t) i].real() * echelle);
    return signal;
}

/** The signal's average third-octave spectrum on the grid, as the listening analysis
    measures it: 8192-point Hann frames every 4096 samples, bins summed over each point's
    band, an interpolated bin where no bin falls inside. */
Spectre spectreSurLaGrille (const std::vector<float>& signal)
{
    constexpr int n = 8192, h = n / 2;
    const double b = fs / n;
    std::vector<double> fenetre (n);
    double somme = 0.0;
    for (int k = 0; k < n; ++k)
    {
        fenetre[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * pi * k / n);
        somme += fenetre[(size_t) k] * fenetre[(size_t) k];
    }
    // Turns a sum of |X|² over positive-frequency bins into mean square: the 2 stands for the
    // mirrored negative bins, and n * somme undoes the transform gain and the window's power.
    const double normalisation = 2.0 / (n * somme);

    std::vector<std::vector<std::pair<int, double>>> bins (nbPoints);
    for (int p = 0; p < nbPoints; ++p)
    {
        // The edges lie a twelfth of an octave either side, and grid points are a sixth of an
        // octave apart, so neighbouring bands meet without overlapping.
        const double f = frequencePoint (p), fb = f * std::pow (2.0, -1.0 / 12.0), fh = f * std::pow (2.0, 1.0 / 12.0);
        if (fh >= 0.49 * fs)
            continue;
        const int m = std::max (1, (int) std::ceil (fb / b));
        if (m < h && fh > m * b)
            for (int k = m; k < h && fh > k * b; ++k)
                bins[(size_t) p].push_back ({ k, 1.0 });
        else
        {
            // Low bands can be narrower than a bin (5.86 Hz). At 20 Hz the band is 18.9 to 21.2
            // Hz, and the first bin above its lower edge is at 23.4 Hz. Bins 3 and 4 are then
            // mixed with t = 0.41, and w = 0.39 scales the power to the band's width in bins.
            const int i = std::max (1, (int) std::floor (f / b));
            const double t = std::clamp (f / b - i, 0.0, 1.0), w = (fh - fb) / b;
            bins[(size_t) p].push_back ({ i, (1.0 - t) * w });
            if (i + 1 < h)
                bins[(size_t) p].push_back ({ i + 1, t * w });
        }
    }

    std::vector<double> bandes (nbPoints, 0.0);
    int trames = 0;
    Complexes x ((size_t) n);
    for (int debut = 0; debut < (int) signal.size(); debut += h, ++trames)
    {
        // The index wraps, so the last frame continues into the start of the period instead of
        // needing padding.
        for (int k = 0; k < n; ++k)
            x[(size_t) k] = fenetre[(size_t) k] * signal[(size_t) (debut + k) % signal.size()];
        transformer (x, false);
        for (int p = 0; p < nbPoints; ++p)
            for (const auto& [k, poids] : bins[(size_t) p])
                bandes[(size_t) p] += std::norm (x[(size_t) k]) * normalisation * poids;
    }
    Spectre s;
    // Averages power over the frames before taking the logarithm; a band with no power gets
    // `niveauVide` rather than the logarithm of zero.
    for (int p = 0; p < nbPoints; ++p)
        s[(size_t) p] = bandes[(size_t) p] > 0.0 ? (float) (10.0 * std::log10 (bandes[(size_t) p] / trames)) : niveauVide;
    return s;
}

// Integrated loudness in LUFS of a mono signal. Each call uses a new meter state, so one
// measurement cannot affect the next.
double sonie (const std::vector<float>& signal)
{
    ebur128_state* etat = ebur128_init (1, (unsigned long) fs, EBUR128_MODE_I);
    ebur128_add_frames_float (etat, signal.data(), signal.size());
    double lufs = 0.0;
    ebur128_loudness_global (etat, &lufs);
    ebur128_destroy (&etat);
    return lufs;
}

/** The signal after the engine's real-time path, in 480-sample blocks. The signal is
    periodic: its last third of a second runs first, so that the bells have settled. */
std::vector<float> rendre (Moteur& m, const std::vector<float>& signal, float amount)
{
    const auto passer = [&] (std::vector<float>& audio) {
        for (int debut = 0; debut < (int) audio.size(); debut += 480)
        {
            float* canaux[1] = { audio.data() + debut };
            m.traiter (canaux, 1, std::min (480, (int) audio.size() - debut), amount, false);
        }
    };
    std::vector<float> amorce (signal.end() - 16 * 1024, signal.end());
    passer (amorce);
    // The engine writes in place, so it works on a copy and the caller's signal remains available
    // for comparison.
    std::vector<float> sortie = signal;
    passer (sortie);
    return sortie;
}

// RMS of the difference relative to the RMS of `a`: 0.005 is about −46 dB. Both signals need the
// same length, and `a` must not be silent.
double eloignement (const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0, reference = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        difference += ((double) a[i] - b[i]) * ((double) a[i] - b[i]);
        reference += (double) a[i] * a[i];
    }
    return std::sqrt (difference / reference);
}
} // namespace

TEST (ConceptionSonie, LaCompensationGardeLaSonieATousLesDosages)
{
    const struct
    {
        const char* nom;
        std::function<double (double)> amplitude;
        int famille, cible;
        std::function<double (double)> reference = nullptr; ///< amplitude of a reference recording in force
    } cas[] = {
        { "bruit rose, cible blanche, piano", [] (double f) { return 1.0 / std::sqrt (f); }, 8, 1 },
        { "grave resonnant, basse", [] (double f) {
             const double bosse = 1.0 + 3.0 * std::exp (-0.5 * std::pow (std::log2 (f / 90.0) / 0.3, 2.0));
             return bosse / (f * (1.0 + std::pow (f / 2500.0, 2.0)));
         },
          5, 0 },
        { "brillant creuse, voix, cible brune", [] (double f) {
             const double r = std::pow (f / 400.0, 2.0);
             const double pic = 1.0 + 2.0 * std::exp (-0.5 * std::pow (std::log2 (f / 3000.0) / 0.25, 2.0));
             const double creux = 1.0 - 0.8 * std::exp (-0.5 * std::pow (std::log2 (f / 900.0) / 0.2, 2.0));
             return r / (1.0 + r) * pic * creux;
         },
          6, 2 },
        { "rose a forte resonance, mix", [] (double f) {
             return (1.0 + 5.0 * std::exp (-0.5 * std::pow (std::log2 (f / 2500.0) / 0.15, 2.0))) / std::sqrt (f);
         },
          13, 0 },
        { "rose sourd, mix, reference plus brillante", [] (double f) { return 1.0 / (std::sqrt (f) * (1.0 + f / 3000.0)); }, 13, 0, [] (double f) { return std::pow (f, -0.5 + 1.0 / 3.0); } },
    };
    const float dosages[] = { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f };

    double pire = 0.0, pireSansCompensation = 0.0;
    for (const auto& c : cas)
    {
        const auto signal = bruitColore (c.amplitude, 7);
        const double entree = sonie (signal);

        Appris appris;
        appris.appris = true;
        appris.spectre = spectreSurLaGrille (signal);
        appris.bruit.fill (niveauVide);
        appris.famille = c.famille;
        appris.cible = c.cible;
        if (c.reference)
        {
            appris.reference.presente = true;
            appris.reference.spectre = spectreSurLaGrille (bruitColore (c.reference, 11));
        }

        for (const float amount : dosages)
        {
            Moteur m = AccesMoteur::sansTravailleur();
            m.preparer (fs);
            AccesMoteur::anneaux (m).ecouter (false);
            AccesMoteur::poserProfil (AccesMoteur::travailleur (m), appris, fs);
            AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), 0.0);
            ASSERT_TRUE (AccesMoteur::courbeConcue (AccesMoteur::travailleur (m)).valide) << c.nom;

            const auto sortie = rendre (m, signal, amount);
            if (amount == 0.0f)
                EXPECT_EQ (sortie, signal) << c.nom;
            else
                EXPECT_GT (eloignement (sortie, signal), 0.005) << c.nom << " " << amount;

            const double ecart = sonie (sortie) - entree;
            pire = std::max (pire, std::abs (ecart));
            EXPECT_LT (std::abs (ecart), 0.5) << c.nom << " at " << amount * 100 << " %";

            // The same bells without their compensation, to show what it is there for.
            Moteur brut = AccesMoteur::sansTravailleur();
            brut.preparer (fs);
            AccesMoteur::anneaux (brut).ecouter (false);
            const Cloches cl = AccesMoteur::clochesConcues (AccesMoteur::travailleur (m));
            const std::array<float, nbCompensations> rien {};
            AccesMoteur::transmission (brut).publier (cl.gains.data(), rien.data(), 0.0f, cl.nbBandes);
            const double ecartBrut = sonie (rendre (brut, signal, amount)) - entree;
            pireSansCompensation = std::max (pireSansCompensation, std::abs (ecartBrut));

            std::cout << "[ sonie ] " << c.nom << " " << amount * 100 << " %: " << ecart
                      << " LU (sans compensation " << ecartBrut << " LU, erreurMax " << cl.erreurMax << " dB)\n";
        }
    }
    std::cout << "[ sonie ] pire ecart " << pire << " LU, sans compensation " << pireSansCompensation << " LU\n";
    EXPECT_GT (pireSansCompensation, 0.5);
}
