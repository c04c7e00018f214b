#pragma once

#include "Enregistrements.h"

#include <array>

/** Correction design: from a learned profile to a curve on the grid and the bells fitted
    to it. Pure functions with no state, so they run the same on the worker, in a test or
    in a benchmark. */
namespace matcheq
{
/** Working values of one design on the grid, one per point where it applies (0 outside
    the useful zone). Kept for inspection; the engine only uses the results. */
struct EtapesConception
{
    double inclinaison = 0;                          ///< target tilt, dB per octave, 0 = pink noise
    double facteurConfiance = 0;                     ///< share of the correction the confidence allows, 0.4..1
    double decalage = 0;                             ///< loudness offset β, dB
    std::array<double, nbPoints> poids {};           ///< level weight w
    std::array<double, nbPoints> autorite {};        ///< boost authority α
    std::array<double, nbPoints> bord {};            ///< edge taper τ
    std::array<double, nbPoints> limitee {};         ///< correction after the boost limit
    std::array<double, nbPoints> avantAlignement {}; ///< after the taper and the confidence
    std::array<double, nbPoints> alignee {};         ///< after the loudness offset, clamped
};

/** Everything one design produces. `courbe.correction` is the correction to apply and to
    freeze: the stored one when the profile already held a frozen curve. */
struct Conception
{
    Courbe courbe;
    Cloches cloches;
    int familleUtilisee = familles::incertain;
    double confianceUtilisee = 0;
    EtapesConception etapes;
};

/** Designs the correction for a learned profile at a sample rate (1000 Hz or less, or not
    a number, counts as 48 kHz), keeps a frozen curve when the profile has one, and fits
    the bells and the loudness compensation to it. */
[[nodiscard]] Conception concevoir (const Appris& appris, double frequenceEchantillonnage);
} // namespace matcheq
