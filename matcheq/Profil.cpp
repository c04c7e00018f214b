#include "Profil.h"

namespace matcheq
{
namespace
{
    // Seven 8-byte fields a row: six doubles and the flag (padded).
    static_assert (sizeof (ProfilFamille) == 7 * 8);

    constexpr ProfilFamille profils[nbFamilles] = {
        //  zone            renfort          détail tendance fondamentale
        { 60, 12000,      100, 6000,       1.0, 0.3,  false }, //  0 Auto
        { 30, 9000,       40, 5000,        0.6, 0.2,  true },  //  1 Kick
        { 90, 14000,      150, 9000,       1.0, 0.35, false }, //  2 Caisse claire / clap
        { 250, 18000,     2500, 14000,     1.0, 0.35, false }, //  3 Charley / cymbales
        { 40, 16000,      80, 10000,       1.0, 0.3,  false }, //  4 Percussions / kit
        { 28, 6000,       35, 1500,        0.6, 0.25, true },  //  5 Basse / 808
        { 90, 14000,      160, 4500,       1.0, 0.4,  false }, //  6 Voix
        { 70, 12000,      110, 6000,       1.0, 0.4,  false }, //  7 Guitare / cordes pincées
        { 40, 14000,      100, 8000,       1.0, 0.4,  false }, //  8 Piano / clavier / synthé
        { 50, 15000,      100, 9000,       1.0, 0.4,  false }, //  9 Nappe / pad
        { 60, 12000,      110, 7000,       1.0, 0.4,  false }, // 10 Cuivres
        { 50, 14000,      100, 8000,       1.0, 0.4,  false }, // 11 Cordes
        { 50, 14000,      150, 8000,       1.0, 0.4,  false }, // 12 Bois / flûte
        { 30, 16000,      40, 12000,       0.8, 0.25, false }, // 13 Mix / bus complet
        { 60, 12000,      110, 6000,       1.0, 0.3,  false }, // 14 Instrument (pas sûr)
    };
} // namespace

const ProfilFamille& profil (int famille) noexcept
{
    if (famille < 0)
        famille = 0;
    if (famille > nbFamilles - 1)
        famille = nbFamilles - 1;
    return profils[famille];
}
} // namespace matcheq
