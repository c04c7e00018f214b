/*
 * Copies stereo blocks from the audio thread into two fixed rings and publishes them to the worker
 * through growing counters.
 */
#include "Anneaux.h"

#include <algorithm>

namespace matcheq
{
AnneauxCapture::AnneauxCapture()
    : anneauGauche ((size_t) tailleAnneau, 0.0f),
      anneauDroit ((size_t) tailleAnneau, 0.0f)
{
}

void AnneauxCapture::ecrire (const float* gauche, const float* droite, int n) noexcept
{
    const std::uint64_t ecrit = ecrits.load (std::memory_order_relaxed);
    const std::uint64_t libre = lus.load (std::memory_order_acquire) + (std::uint64_t) tailleAnneau - ecrit;
    const int w = (int) std::min<std::uint64_t> (libre, (std::uint64_t) n);
    const int debut = (int) (ecrit % (std::uint64_t) tailleAnneau);
    // A block that crosses the ring's end is split: with debut 131000 and w 512, 72 frames fit and
    // 440 continue from slot 0.
    const int premier = std::min (w, tailleAnneau - debut);
    std::copy (gauche, gauche + premier, anneauGauche.data() + debut);
    std::copy (gauche + premier, gauche + w, anneauGauche.data());
    std::copy (droite, droite + premier, anneauDroit.data() + debut);
    std::copy (droite + premier, droite + w, anneauDroit.data());
    // Stored after the copies, with release, so a reader that acquires this count also sees the
    // samples.
    ecrits.store (ecrit + (std::uint64_t) w, std::memory_order_release);
    if (libre < (std::uint64_t) n)
        debordements.fetch_add (1);
}
} // namespace matcheq
