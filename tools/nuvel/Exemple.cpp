#include "Exemple.h"

#include "matcheq/Numerique.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
using matcheq::nombres::pi;
constexpr double fs = frequenceExemple;
constexpr double tempo = 96.0;         // beats per minute
constexpr double temps = 60.0 / tempo; // one beat, in seconds
constexpr int mesures = 8;             // 4/4 bars: 8 × 2.5 s = 20 s, plus a tail
constexpr double duree = mesures * 4 * temps + 4.0;

/** A small deterministic noise source (xorshift32), the same everywhere. */
struct Bruit
{
    std::uint32_t etat = 0x9e3779b9u;
    double operator()() noexcept
    {
        etat ^= etat << 13;
        etat ^= etat >> 17;
        etat ^= etat << 5;
        return (double) etat / 2147483648.0 - 1.0;
    }
};

/** One-pole low-pass, the simplest tone control. */
struct PasseBas
{
    double a = 0, y = 0;
    explicit PasseBas (double coupure) : a (1.0 - std::exp (-2.0 * pi * coupure / fs)) {}
    double operator() (double x) noexcept { return y += a * (x - y); }
};

/** Adds `x` at sample `n`, panned between left (−1) and right (+1) at constant power. */
void poser (juce::AudioBuffer<float>& b, int n, double x, double pan)
{
    if (n < 0 || n >= b.getNumSamples())
        return;
    const double angle = (pan + 1.0) * pi / 4.0;
    b.addSample (0, n, (float) (x * std::cos (angle)));
    b.addSample (1, n, (float) (x * std::sin (angle)));
}

int echantillon (double secondes)
{
    return (int) std::lround (secondes * fs);
}

void grosseCaisse (juce::AudioBuffer<float>& b, double debut)
{
    double phase = 0;
    for (int i = 0; i < echantillon (0.45); ++i)
    {
        const double t = i / fs;
        const double f = 48.0 + 110.0 * std::exp (-t / 0.035); // the pitch drop of an 808-style kick
        phase += 2.0 * pi * f / fs;
        poser (b, echantillon (debut) + i, 0.2 * std::sin (phase) * std::exp (-t / 0.16), 0.0);
    }
}

void caisseClaire (juce::AudioBuffer<float>& b, double debut, Bruit& bruit)
{
    PasseBas corps (12000.0);
    for (int i = 0; i < echantillon (0.3); ++i)
    {
        const double t = i / fs;
        const double peau = std::sin (2.0 * pi * 185.0 * t) * std::exp (-t / 0.05);
        const double timbre = corps (bruit()) * std::exp (-t / 0.09);
        poser (b, echantillon (debut) + i, 0.3 * peau + 0.7 * timbre, -0.1);
    }
}

void charley (juce::AudioBuffer<float>& b, double debut, double force, Bruit& bruit)
{
    double avant = 0;
    for (int i = 0; i < echantillon (0.08); ++i)
    {
        const double t = i / fs;
        const double x = bruit();
        const double aigu = x - avant; // a first difference keeps the top of the noise
        avant = x;
        poser (b, echantillon (debut) + i, force * 0.6 * aigu * std::exp (-t / 0.03), 0.45);
    }
}

/** A sawtooth note, softened by a low-pass that closes as the note decays. */
void note (juce::AudioBuffer<float>& b, double debut, double longueur, double hz, double niveau, double pan,
           double coupure, double attaque)
{
    PasseBas filtre (coupure);
    double phase = 0;
    const int n = echantillon (longueur);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        phase += hz / fs;
        phase -= std::floor (phase);
        const double dent = 2.0 * phase - 1.0;
        const double enveloppe = std::min (1.0, t / attaque) * std::min (1.0, (n - i) / (0.02 * fs));
        poser (b, echantillon (debut) + i, niveau * filtre (dent) * enveloppe, pan);
    }
}

double hz (int midi)
{
    return 440.0 * std::pow (2.0, (midi - 69) / 12.0);
}

/** A peaking equaliser (the bilinear design of the audio EQ cookbook), run over a whole
    buffer: what a careless mix engineer left on the bus. */
void bosse (juce::AudioBuffer<float>& b, double centre, double gainDb, double q)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = 2.0 * pi * centre / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / A;
    const double b0 = (1.0 + alpha * A) / a0, b1 = -2.0 * std::cos (w) / a0, b2 = (1.0 - alpha * A) / a0;
    const double a1 = b1, a2 = (1.0 - alpha / A) / a0;
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        auto* x = b.getWritePointer (c);
        double s1 = 0, s2 = 0; // transposed direct form II
        for (int n = 0; n < b.getNumSamples(); ++n)
        {
            const double entree = x[n];
            const double y = b0 * entree + s1;
            s1 = b1 * entree - a1 * y + s2;
            s2 = b2 * entree - a2 * y;
            x[n] = (float) y;
        }
    }
}
} // namespace

juce::AudioBuffer<float> fabriquerExemple()
{
    juce::AudioBuffer<float> b (2, echantillon (duree));
    b.clear();
    Bruit bruit;

    // A minor, F, C, G: one chord per bar, twice.
    const std::array<std::array<int, 3>, 4> accords { { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } } };
    const std::array<int, 4> basses { 33, 29, 36, 31 };
    const std::array<int, 8> melodie { 76, 74, 72, 71, 72, 74, 76, 79 };

    for (int m = 0; m < mesures; ++m)
    {
        const double debut = m * 4 * temps;
        const auto& accord = accords[(size_t) (m % 4)];

        for (int i = 0; i < 4; ++i)
            grosseCaisse (b, debut + i * temps);
        caisseClaire (b, debut + 1 * temps, bruit);
        caisseClaire (b, debut + 3 * temps, bruit);
        for (int i = 0; i < 8; ++i)
            charley (b, debut + i * temps / 2, i % 2 == 0 ? 1.0 : 0.6, bruit);

        // Bass in eighths, pad held for the bar (a little wider than the centre), a lead on top.
        for (int i = 0; i < 8; ++i)
            note (b, debut + i * temps / 2, temps / 2 * 0.9, hz (basses[(size_t) (m % 4)]), 0.08, 0.0, 500.0, 0.004);
        for (size_t v = 0; v < accord.size(); ++v)
        {
            note (b, debut, 4 * temps, hz (accord[v]) * 1.003, 0.08, -0.6, 6000.0, 0.3);
            note (b, debut, 4 * temps, hz (accord[v]) * 0.997, 0.08, 0.6, 6000.0, 0.3);
        }
        if (m >= 2)
            for (int i = 0; i < 4; ++i)
                note (b, debut + i * temps, temps * 0.8, hz (melodie[(size_t) ((m * 4 + i) % 8)]), 0.14, 0.2, 9000.0, 0.01);
    }

    // The fault to hear and to correct: a boomy low-mid and a harsh, nasal resonance, each
    // narrower than the mix's overall balance, so that the correction takes them out.
    bosse (b, 250.0, 9.0, 1.2);
    bosse (b, 3000.0, 12.0, 2.0);

    // The last bar rings out; then the mix is brought to a peak of −1 dBFS.
    const float crete = b.getMagnitude (0, b.getNumSamples());
    if (crete > 0)
        b.applyGain (0.891f / crete);
    return b;
}
