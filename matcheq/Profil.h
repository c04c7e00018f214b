#pragma once

#include "Grille.h"

/** What each instrument family lets the correction do. */
namespace matcheq
{
/** One family's limits. Frequencies in Hz; the two parts are shares from 0 to 1. */
struct ProfilFamille
{
    double zoneBas;        ///< lowest frequency of the useful zone
    double zoneHaut;       ///< highest frequency of the useful zone
    double renfortBas;     ///< boosts allowed from here...
    double renfortHaut;    ///< ...up to here
    double partDetail;     ///< share of the fine deviation that is corrected
    double partTendance;   ///< share of the broad trend that is corrected
    bool fondamentale;     ///< the strongest low point is protected from deep cuts
};

/** Row of a family index. Indices above 14 read row 14 ("Instrument (pas sûr)"),
    negative ones row 0. */
[[nodiscard]] const ProfilFamille& profil (int famille) noexcept;
} // namespace matcheq
