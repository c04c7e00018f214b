// The whole road of a listen through the built VST3 and LV2, as a DAW plays a track: nothing
// but audio drives the plug-in. It listens to 20 s of sound, recognises the instrument from the
// sound (no track name here), designs its correction and fades it in over 3 s; the output then
// stands closer to the pink target than the track did, at the same loudness. The spectrum and
// the loudness are measured here independently of the plug-in's own analysis.

#include "matcheq/Numerique.h"
#include "Batterie.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <cstdio>
#include <vector>

using hote::Format;
using namespace batterie;

namespace
{
constexpr double frequence = 48000.0;

class ApprentissageHote : public ::testing::TestWithParam<Format>
{
};

struct Stereo
{
    std::vector<float> gauche, droite;

    void ajouter (const juce::AudioBuffer<float>& b)
    {
        const int n = b.getNumSamples();
        gauche.insert (gauche.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
        droite.insert (droite.end(), b.getReadPointer (1), b.getReadPointer (1) + n);
    }
};

/** In-place radix-2 FFT. */
void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t taille = 2; taille <= n; taille <<= 1)
    {
        const double angle = -2.0 * matcheq::nombres::pi / (double) taille;
        const std::complex<double> pas (std::cos (angle), std::sin (angle));
        for (size_t debut = 0; debut < n; debut += taille)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < taille / 2; ++k, w *= pas)
            {
                const auto t = w * x[debut + k + taille / 2];
                x[debut + k + taille / 2] = x[debut + k] - t;
                x[debut + k] += t;
            }
        }
    }
}

/** Third-octave band levels (dB) at 1000 · 2^(k/3) Hz for k = −10 … 10 (100 Hz to 10 kHz):
    Welch's average of Hann-windowed 8192-point frames, both channels, the bins of each band
    summed. Pink noise gives the same level in every band. */
std::vector<double> tiersOctave (const Stereo& s)
{
    constexpr size_t n = 8192;
    std::vector<double> puissance (n / 2, 0.0);
    std::vector<std::complex<double>> x (n);
    for (const auto* canal : { &s.gauche, &s.droite })
        for (size_t debut = 0; debut + n <= canal->size(); debut += n / 2)
        {
            for (size_t k = 0; k < n; ++k)
                x[k] = (0.5 - 0.5 * std::cos (2.0 * matcheq::nombres::pi * (double) k / n)) * (*canal)[debut + k];
            fft (x);
            for (size_t k = 1; k < n / 2; ++k)
                puissance[k] += std::norm (x[k]);
        }

    std::vector<double> niveaux;
    for (int b = -10; b <= 10; ++b)
    {
        const double centre = 1000.0 * std::pow (2.0, b / 3.0);
        double somme = 0;
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double f = (double) k * frequence / n;
            if (f >= centre * std::pow (2.0, -1.0 / 6.0) && f < centre * std::pow (2.0, 1.0 / 6.0))
                somme += puissance[k];
        }
        niveaux.push_back (10.0 * std::log10 (somme + 1e-30));
    }
    return niveaux;
}

/** Distance from the pink target: RMS over the bands of the levels once their mean is taken
    away (the target is a flat line in third-octave bands; its level is free). */
double ecartAuRose (const std::vector<double>& niveaux)
{
    double moyenne = 0;
    for (double l : niveaux)
        moyenne += l / (double) niveaux.size();
    double somme = 0;
    for (double l : niveaux)
        somme += (l - moyenne) * (l - moyenne);
    return std::sqrt (somme / (double) niveaux.size());
}

/** Integrated loudness (LUFS) by libebur128's BS.1770 meter. */
double sonie (const Stereo& s)
{
    std::vector<float> entrelace;
    entrelace.reserve (2 * s.gauche.size());
    for (size_t i = 0; i < s.gauche.size(); ++i)
    {
        entrelace.push_back (s.gauche[i]);
        entrelace.push_back (s.droite[i]);
    }
    ebur128_state* etat = ebur128_init (2, (unsigned long) frequence, EBUR128_MODE_I);
    ebur128_add_frames_float (etat, entrelace.data(), s.gauche.size());
    double lufs = 0;
    ebur128_loudness_global (etat, &lufs);
    ebur128_destroy (&etat);
    return lufs;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, ApprentissageHote, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (ApprentissageHote, ApprendReconnaitEtCorrigeALaMemeSonie)
{
    auto instance = ouvrir (GetParam(), frequence, 2);
    ASSERT_NE (instance, nullptr);
    hote::regler (*instance, "Amount", 100.0f);

    // The track: pink noise with a +12 dB resonance at 1 kHz. Blocks of 512 with a short sleep
    // every 2048 frames keep the plug-in's worker abreast of its capture ring (131 072 frames),
    // as a host playing in real time would, only faster.
    Bruit piste (frequence, true);
    Conduite conduite;
    conduite.taille = 512;
    conduite.pause = 2048;

    // Until the listen ends the output is the input, bit for bit; the correction cannot come
    // before 20 s of sound have been heard.
    const long fin = apprendre (*instance, frequence);
    ASSERT_GE (fin, 0) << "no correction: the listen never ended";
    EXPECT_GE (fin, (long) (20.0 * frequence)) << "the listen ended after " << (double) fin / frequence << " s";

    // The 3 s fade, then six seconds of the corrected track.
    jouer (*instance, piste, (long) (3.2 * frequence), conduite);
    Stereo entree, sortie;
    const auto releve = jouer (*instance, piste, (long) (6.0 * frequence), conduite, nullptr,
                               [&] (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& y, long) {
                                   entree.ajouter (x);
                                   sortie.ajouter (y);
                               });
    EXPECT_EQ (releve.nonFinis, 0);
    EXPECT_EQ (releve.tempsReel.total(), 0);

    const auto avant = tiersOctave (entree), apres = tiersOctave (sortie);
    const double ecartAvant = ecartAuRose (avant), ecartApres = ecartAuRose (apres);
    const double moyenneAvant = std::accumulate (avant.begin(), avant.end(), 0.0) / (double) avant.size();
    const double moyenneApres = std::accumulate (apres.begin(), apres.end(), 0.0) / (double) apres.size();
    const double resonanceAvant = avant[10] - moyenneAvant, resonanceApres = apres[10] - moyenneApres;
    const double lufsEntree = sonie (entree), lufsSortie = sonie (sortie);
    std::printf ("%s: listen ended at %.2f s; third-octave deviation from pink %.2f dB before, %.2f dB after (%.0f %% less); "
                 "1 kHz band %+.1f dB -> %+.1f dB from the line; loudness %.2f -> %.2f LUFS\n",
                 hote::nomFormat (GetParam()), (double) fin / frequence, ecartAvant, ecartApres,
                 100.0 * (1.0 - ecartApres / ecartAvant), resonanceAvant, resonanceApres, lufsEntree, lufsSortie);

    // Toward the target: the recognised family (from the sound alone, with a moderate
    // confidence) corrects part of the detail and a share of the trend, so the deviation
    // shrinks by a part, not to zero; the resonance, the largest detail, comes down clearly.
    EXPECT_LT (ecartApres, 0.8 * ecartAvant);
    EXPECT_LT (resonanceApres, resonanceAvant - 3.0);
    EXPECT_NEAR (lufsSortie, lufsEntree, 0.5);
}
