/*
 * Interleaves each block for libebur128 and tracks peak and overshoots in the same pass; loudness
 * is computed only when asked, from the accumulated state.
 */
#include "Sonie.h"

#include <cmath>
#include <ebur128.h>
#include <limits>
#include <new>

Sonie::Sonie (int canaux, double frequence) : nbCanaux (canaux)
{
    etat = ebur128_init ((unsigned int) canaux, (unsigned long) std::lround (frequence), EBUR128_MODE_I);
    if (etat == nullptr)
        throw std::bad_alloc();
}

Sonie::~Sonie()
{
    ebur128_destroy (&etat);
}

void Sonie::ajouter (const juce::AudioBuffer<float>& bloc, int n)
{
    entrelace.resize ((size_t) n * (size_t) nbCanaux);
    for (int c = 0; c < nbCanaux; ++c)
    {
        const float* x = bloc.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float v = x[i];
            // Frames are interleaved: in stereo, channel 1 of frame 3 lands at 3 * 2 + 1 = 7.
            entrelace[(size_t) i * (size_t) nbCanaux + (size_t) c] = v;
            const float a = std::abs (v);
            if (a > maximum)
                maximum = a;
            // Exactly 1.0 is not counted; one stereo frame can add two.
            if (a > 1.0f)
                ++auDela;
        }
    }
    ebur128_add_frames_float (etat, entrelace.data(), (size_t) n);
}

double Sonie::integree() const
{
    double l = 0;
    // A failed call and a non-finite result both become minus infinity.
    if (ebur128_loudness_global (etat, &l) != EBUR128_SUCCESS || ! std::isfinite (l))
        return -std::numeric_limits<double>::infinity();
    return l;
}
