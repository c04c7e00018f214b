#pragma once

#include "Numerique.h"

#include <cmath>

/** The digital realisation of the equaliser's peaking bell (Q = 3): a zero-delay-feedback
    state-variable filter whose response is the magnitude model of `ModeleCloche.h`. */
namespace matcheq
{
/** Coefficients of one zero-delay-feedback state-variable bell. */
struct CoefsCloche
{
    double a1 = 1.0, a2 = 0.0, a3 = 0.0, m1 = 0.0, k = 1.0 / 3.0;
};

/** Prewarped frequency of a bell centred on `centre` Hz at `frequenceEchantillonnage` Hz.
    The centre is held below 0.49 × the sample rate so that tan stays finite. */
[[nodiscard]] inline double tangenteCloche (double centre, double frequenceEchantillonnage) noexcept
{
    const double f = centre < 0.49 * frequenceEchantillonnage ? centre : 0.49 * frequenceEchantillonnage;
    return std::tan (nombres::pi * f / frequenceEchantillonnage);
}

/** The `a1`, `a2`, `a3` of a bell for its prewarped frequency `g` and damping `k`. */
[[nodiscard]] inline CoefsCloche coefsClocheDepuisK (double g, double k, double m1) noexcept
{
    CoefsCloche c;
    c.k = k;
    c.m1 = m1;
    c.a1 = 1.0 / (1.0 + g * (g + k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

/** The bell of gain `gainDb` (dB) at prewarped frequency `g`: the analogue prototype
    (s² + (A/3)s + 1) / (s² + s/(3A) + 1), A = 10^(gain/40), integrated trapezoidally.
    At 0 dB `m1` is exactly 0, so the bell passes its input unchanged. */
[[nodiscard]] inline CoefsCloche coefsCloche (double g, float gainDb) noexcept
{
    const double a = std::pow (10.0, (double) gainDb / 40.0);
    const double k = 1.0 / (3.0 * a);
    return coefsClocheDepuisK (g, k, k * (a * a - 1.0));
}

} // namespace matcheq
