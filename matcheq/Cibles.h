#pragma once

/** The target noises: their indices (parameter "cible"), and one table with each target's
    display name and slope. */
namespace matcheq
{
namespace cibles
{
/** Target indices, as the parameter, the saved state and the learned profile hold them. */
enum Indice : int
{
    rose = 0,
    blanc,
    brun,
    penteLibre, ///< the slope of the parameter "pente"
};

inline constexpr int nombre = penteLibre + 1;

/** One row of the target table. */
struct Description
{
    const char* nom; ///< display name (UTF-8)
    double pente;    ///< slope in dB per octave as an analyser reads it (pink −3); 0 when `libre`
    bool libre;      ///< the slope is the parameter "pente"
};

inline constexpr Description table[nombre] = {
    { "Bruit rose", -3.0, false },
    { "Bruit blanc", 0.0, false },
    { "Bruit brun", -6.0, false },
    { "Pente libre", 0.0, true },
};
} // namespace cibles
} // namespace matcheq
