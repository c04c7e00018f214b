#include "Alternance.h"

#include <algorithm>
#include <cmath>

bool ecrireAlternance (juce::AudioFormatReader& original, juce::AudioFormatReader& corrige, float gain,
                       juce::AudioFormatWriter& ecrivain)
{
    const double fs = original.sampleRate;
    const auto tour = (juce::int64) std::llround (dureeTour * fs);
    const double bascule = std::max (1.0, dureeBascule * fs);
    const int canaux = (int) original.numChannels;
    const auto longueur = original.lengthInSamples;

    constexpr int tailleBloc = 4096;
    juce::AudioBuffer<float> avant (canaux, tailleBloc), apres (canaux, tailleBloc);
    for (juce::int64 debut = 0; debut < longueur; debut += tailleBloc)
    {
        const int n = (int) std::min<juce::int64> (tailleBloc, longueur - debut);
        if (! original.read (&avant, 0, n, debut, true, true) || ! corrige.read (&apres, 0, n, debut, true, true))
            return false;

        for (int i = 0; i < n; ++i)
        {
            // Share of the corrected side: 0 in an untouched turn, 1 in a corrected one, a
            // linear crossfade over the first moments of every turn but the first (both sides
            // are the same music, in phase enough for equal-gain mixing).
            const auto t = debut + i;
            const auto k = t / tour;
            const double dans = (double) (t - k * tour);
            double part = k % 2 == 0 ? 0.0 : 1.0;
            if (k > 0 && dans < bascule)
                part = k % 2 == 0 ? 1.0 - dans / bascule : dans / bascule;
            for (int c = 0; c < canaux; ++c)
            {
                const double x = avant.getSample (c, i), y = apres.getSample (c, i) * gain;
                avant.setSample (c, i, (float) (x + part * (y - x)));
            }
        }
        if (! ecrivain.writeFromAudioSampleBuffer (avant, 0, n))
            return false;
    }
    return true;
}
