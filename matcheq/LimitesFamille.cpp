/*
 * Looks up the families' table by index: limits clamp an out-of-range index to the nearest end,
 * whereas names answer "?" for it.
 */
#include "LimitesFamille.h"

namespace matcheq
{
const LimitesFamille& limitesFamille (int famille) noexcept
{
    if (famille < 0)
        famille = 0;
    if (famille > familles::nombre - 1)
        famille = familles::nombre - 1;
    return familles::table[famille].limites;
}

std::string nomFamille (int famille)
{
    if (famille < 0 || famille >= familles::nombre)
        return "?";
    return familles::table[famille].nom;
}
} // namespace matcheq
