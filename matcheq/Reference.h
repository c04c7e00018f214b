#pragma once

#include "Analyse.h"
#include "Enregistrements.h"

#include <string>

namespace matcheq
{
/** The most characters a reference's name keeps. */
inline constexpr int longueurNomReference = 256;

/** A reference learned from a whole recording, or why it was refused. */
struct ReferenceApprise
{
    bool acceptee = false; ///< `reference` holds the learned reference
    Reference reference;   ///< `presente` when accepted
    std::string raison;    ///< why it was refused, a French sentence without its final full stop
};

/** Learns a reference the way a listen learns a track: its spectrum on the grid, averaged over
    the analysis frames whose level counts as sound (silences and quiet passages left out by the
    listen's own rule), at the recording's own sample rate. Unlike a listen it takes the whole
    recording, from its first sample that is not digital silence.

    Not real-time: `preparer` allocates. One thread at a time (a worker, a background thread, a
    command-line tool); the engine's own worker is not involved. */
class ApprentissageReference
{
public:
    /** Starts an empty reference for a recording at `frequence` Hz (allocates). */
    void preparer (double frequence);

    /** Takes the next `nbEchantillons` frames of `nbCanaux` channels (1: mono, 2 or more: the
        first two as left and right). */
    void ajouter (const float* const* canaux, int nbCanaux, int nbEchantillons) noexcept;

    /** The reference learned from everything taken, shown as `nom` (control characters made
        spaces, cut to `longueurNomReference` characters, "référence" if blank); refused when nothing was
        taken, when a sample was not finite, or when less sound than a listen needs at the least
        was heard. */
    [[nodiscard]] ReferenceApprise terminer (std::string nom) const;

    /** Seconds of the recording taken so far. */
    [[nodiscard]] double secondesLues() const noexcept { return lues / std::max (frequence, 1.0); }

private:
    Analyse analyse;
    double frequence = 0;
    double lues = 0;
    bool sonCapte = false, nonFini = false, sansCanal = false;
};

/** The whole recording at once (`ApprentissageReference`). */
[[nodiscard]] ReferenceApprise apprendreReference (const float* const* canaux, int nbCanaux, long long nbEchantillons,
                                                   double frequence, std::string nom);
} // namespace matcheq
