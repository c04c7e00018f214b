#pragma once

#include <string>

/** The instrument families: their indices, and one table with each family's display name and
    what it lets the correction do. The hand choice (parameter "famille") runs from `automatique`
    to `mix`; recognition yields `kick` to `incertain`. */
namespace matcheq
{
/** One family's limits. Frequencies in Hz; the two parts are shares from 0 to 1. */
struct LimitesFamille
{
    double zoneBas;      ///< lowest frequency of the useful zone
    double zoneHaut;     ///< highest frequency of the useful zone
    double renfortBas;   ///< boosts allowed from here...
    double renfortHaut;  ///< ...up to here
    double partDetail;   ///< share of the fine deviation that is corrected
    double partTendance; ///< share of the broad trend that is corrected
    bool fondamentale;   ///< the strongest low point is protected from deep cuts
};

// Seven 8-byte fields a row: six doubles and the flag (padded).
static_assert (sizeof (LimitesFamille) == 7 * 8);

namespace familles
{
/** Family indices, as the parameter, the saved state and the learned profile hold them. */
enum Indice : int
{
    automatique = 0, ///< "Auto": recognised from the track; only ever a hand choice
    kick,
    caisseClaire,
    charley,
    percussions,
    basse,
    voix,
    guitare,
    clavier,
    nappe,
    cuivres,
    cordes,
    bois,
    mix,
    incertain, ///< "Instrument (pas sûr)": recognition's fallback; never a hand choice
};

inline constexpr int nombre = incertain + 1;
/** The last family that can be chosen by hand. */
inline constexpr int derniereChoisie = mix;
/** The first family recognition can give. */
inline constexpr int premiereReconnue = kick;

/** One row of the family table. */
struct Description
{
    const char* nom;        ///< display name (UTF-8)
    LimitesFamille limites; ///< what the correction may do for it
};

inline constexpr Description table[nombre] = {
    //                               zone            renfort          détail tendance fondamentale
    { "Auto", { 60, 12000, 100, 6000, 1.0, 0.3, false } },
    { "Kick", { 30, 9000, 40, 5000, 0.6, 0.2, true } },
    { "Caisse claire / clap", { 90, 14000, 150, 9000, 1.0, 0.35, false } },
    { "Charley / cymbales", { 250, 18000, 2500, 14000, 1.0, 0.35, false } },
    { "Percussions / kit", { 40, 16000, 80, 10000, 1.0, 0.3, false } },
    { "Basse / 808", { 28, 6000, 35, 1500, 0.6, 0.25, true } },
    { "Voix", { 90, 14000, 160, 4500, 1.0, 0.4, false } },
    { "Guitare / cordes pincées", { 70, 12000, 110, 6000, 1.0, 0.4, false } },
    { "Piano / clavier / synthé", { 40, 14000, 100, 8000, 1.0, 0.4, false } },
    { "Nappe / pad", { 50, 15000, 100, 9000, 1.0, 0.4, false } },
    { "Cuivres", { 60, 12000, 110, 7000, 1.0, 0.4, false } },
    { "Cordes", { 50, 14000, 100, 8000, 1.0, 0.4, false } },
    { "Bois / flûte", { 50, 14000, 150, 8000, 1.0, 0.4, false } },
    { "Mix / bus complet", { 30, 16000, 40, 12000, 0.8, 0.25, false } },
    { "Instrument (pas sûr)", { 60, 12000, 110, 6000, 1.0, 0.3, false } },
};
} // namespace familles

/** How the family of a learned profile was found (its field `source`). */
namespace sources
{
enum Indice : int
{
    aucune = 0, ///< never recognised
    nom = 1,    ///< from the host's track name
    son = 2,    ///< from the sound
};
} // namespace sources

/** Display name of a family index; "?" outside 0..14. */
[[nodiscard]] std::string nomFamille (int famille);
} // namespace matcheq
