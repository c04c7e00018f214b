#pragma once

#include "Enregistrements.h"

#include <string>

/** Instrument recognition: which family a track holds, from its name first and its sound
    second. Pure functions, run once per listen on the worker thread. */
namespace matcheq
{
/** Bins of the 10 ms block-level histogram: bin b holds levels in [b − 130, b − 129) dB. */
inline constexpr int nbCasesHisto = 140;

/** How the spectrum's power is spread: shares below 150 Hz, from 150 Hz to below 4500 Hz
    and from 4500 Hz, and the power-weighted mean frequency. All 0 for an empty spectrum. */
struct PartsSpectre
{
    double grave = 0, medium = 0, aigu = 0, centroide = 0;
};

/** A family with the confidence it was found with. */
struct Verdict
{
    int famille = familles::incertain;
    double confiance = 0;
};

/** What recognition decided, ready to store in an `Appris`. */
struct Reconnaissance
{
    int reconnue = familles::incertain;
    double confiance = 0;
    int source = sources::son; ///< `sources::nom` or `sources::son`
    std::string note;          ///< empty, or why the name was overruled
};

/** Shares of the spectrum's power by register, over its present points (level ≥ −190 dB). */
[[nodiscard]] PartsSpectre partagerSpectre (const Spectre& spectre) noexcept;

/** Punch in dB: mean power of the loudest 5 % of the 10 ms blocks over the mean power of
    every block down to 10 dB below the sound threshold `seuil`; 0 when nothing qualifies. */
[[nodiscard]] double mesurerCoups (const double (&histoNombre)[nbCasesHisto],
                                   const double (&histoEnergie)[nbCasesHisto],
                                   double seuil) noexcept;

/** Family from the coarse sound features (first matching rule). */
[[nodiscard]] Verdict familleDuSon (double grave, double medium, double aigu,
                                    double coups, double largeur) noexcept;

/** Working form of a track name: lower-case ASCII letters, digits and spaces, accents
    folded, every other byte a space, with one space added at each end. */
[[nodiscard]] std::string normaliserNom (const std::string& nom);

/** Family named by a normalised track name (`kick` … `mix`), or `automatique` when the name
    says nothing. */
[[nodiscard]] int familleDuNom (const std::string& texteNormalise);

/** Combines the family of the name (`automatique` for none) with that of the sound; the sound wins when
    the track's low-end share `grave` plainly contradicts the name. */
[[nodiscard]] Reconnaissance combiner (int familleNom, const Verdict& son, double grave);

/** Whole recognition for a profile whose `spectre`, `secondes` and sound features
    (`coups`, `largeur`, `attaques`) are already set: fills the register shares, the
    centroid, `reconnue`, `confiance`, `source`, `nom` (= `nomPiste`) and `note`. */
void reconnaitre (Appris& appris, const std::string& nomPiste);

/** The recognition in words, as the editor and the command-line tool write it. */
namespace motsReconnaissance
{
/** "d'après le nom de la piste « Kick 01 »". */
[[nodiscard]] std::string dapresNom (const std::string& nomPiste);

/** "confiance 87 % : sûr": the confidence (0–1) as a whole percentage, halves to even, and
    its word ("sûr" from 0.8, "assez sûr" from 0.55, else "pas sûr, je corrige moins fort"). */
[[nodiscard]] std::string confiance (double confiance);
} // namespace motsReconnaissance
} // namespace matcheq
