/*
 * Passes a correction between threads through relaxed atomics bracketed by a counter, so that a
 * copy mixing two publications is detected and refused rather than prevented.
 */
#include "Transmission.h"

namespace matcheq
{
void TransmissionGains::publier (const float* gains, const float* compensation, float dureeFondu, int nbBandes) noexcept
{
    const int g = generation.load (std::memory_order_relaxed);
    generation.store (g + 1, std::memory_order_relaxed);
    // Pairs with the acquire fence in `lire`: a reader that picked up any value stored below finds
    // the count changed at its second look, say 5 or 6 after starting at 4.
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < nbCloches; ++i)
        gainsTempsReel.gains[i].store (i < nbBandes ? gains[i] : 0.0f, std::memory_order_relaxed);
    for (int e = 0; e < nbCompensations; ++e)
        gainsTempsReel.compensation[e].store (compensation[e], std::memory_order_relaxed);
    gainsTempsReel.dureeFondu.store (dureeFondu, std::memory_order_relaxed);
    gainsTempsReel.nbBandes.store (nbBandes, std::memory_order_relaxed);
    generation.store (g + 2, std::memory_order_release);
}

GainsPublies TransmissionGains::derniersGains() const noexcept
{
    // -1 equals no even count, so the initial zeros of generation 0 are copied too.
    GainsPublies sortie;
    (void) lire (-1, sortie);
    return sortie;
}

int TransmissionGains::lire (int dejaLue, GainsPublies& sortie) const noexcept
{
    const int g = generation.load (std::memory_order_acquire);
    if ((g & 1) != 0 || g == dejaLue)
        return dejaLue;

    // Copied straight into `sortie`, which may hold a mixture when `dejaLue` is returned: use it
    // only on a new generation.
    for (int i = 0; i < nbCloches; ++i)
        sortie.gains[i] = gainsTempsReel.gains[i].load (std::memory_order_relaxed);
    for (int e = 0; e < nbCompensations; ++e)
        sortie.compensation[e] = gainsTempsReel.compensation[e].load (std::memory_order_relaxed);
    sortie.dureeFondu = gainsTempsReel.dureeFondu.load (std::memory_order_relaxed);
    sortie.nbBandes = gainsTempsReel.nbBandes.load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    if (generation.load (std::memory_order_relaxed) != g)
        return dejaLue; // rewritten while we copied: taken on a later call
    return g;
}
} // namespace matcheq
