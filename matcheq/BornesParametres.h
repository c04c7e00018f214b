#pragma once

#include "Cibles.h"
#include "Familles.h"

#include <algorithm>
#include <cmath>

/** The five host parameters' IDs, ranges and defaults: one table that the processor builds its
    parameters from and that the engine, the saved state and the tools clamp with. */
namespace matcheq
{
/** Range, default and step of one parameter, in its raw (denormalised) units. */
struct BornesParametre
{
    const char* id; ///< parameter ID, as the host and the saved state know it
    float min, max; ///< inclusive range
    float defaut;
    float pas; ///< step of the value; choices and switches step by 1
};

namespace bornes
{
/** Share of the learned correction applied, in percent (100 = as designed). */
inline constexpr BornesParametre amount { "amount", 0.0f, 200.0f, 50.0f, 0.1f };
/** The untouched sound at the same loudness, 0 or 1. */
inline constexpr BornesParametre bypass { "bypass", 0.0f, 1.0f, 0.0f, 1.0f };
/** Family chosen by hand, Auto to Mix. */
inline constexpr BornesParametre famille { "famille", (float) familles::automatique, (float) familles::derniereChoisie,
                                           (float) familles::automatique, 1.0f };
/** Target noise. */
inline constexpr BornesParametre cible { "cible", (float) cibles::rose, (float) (cibles::nombre - 1), (float) cibles::rose, 1.0f };
/** Free target slope, dB per octave as an analyser reads it. */
inline constexpr BornesParametre pente { "pente", -9.0f, 3.0f, -3.0f, 0.5f };

/** All five, in the order the host sees them. */
inline constexpr BornesParametre table[] = { amount, bypass, famille, cible, pente };

/** A factor of the learned correction held in its range, 0 to 2 (Amount 0 to 200 %); a NaN
    from a misbehaving host counts as 0. */
[[nodiscard]] constexpr float facteurBorne (float facteur) noexcept
{
    return facteur > 0.0f ? (facteur < amount.max / 100.0f ? facteur : amount.max / 100.0f) : 0.0f;
}

/** The factor of the learned correction at an Amount in percent (100 % is 1). */
[[nodiscard]] constexpr float facteurAmount (float pourcent) noexcept
{
    return facteurBorne (pourcent / 100.0f);
}

/** The choice a raw value of the choice parameter `parametre` stands for: the nearest one
    (halves away from zero), held in the parameter's range; its default for a value that is not
    a number. */
[[nodiscard]] inline int choixBorne (double valeur, const BornesParametre& parametre) noexcept
{
    if (! std::isfinite (valeur))
        return (int) parametre.defaut;
    return (int) std::clamp (std::round (valeur), (double) parametre.min, (double) parametre.max);
}
} // namespace bornes
} // namespace matcheq
