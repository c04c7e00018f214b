#pragma once

#include "ModeleCloche.h"

/** The digital realisation of the equaliser's peaking bell (Q = `qualiteCloche`): a
    zero-delay-feedback state-variable filter whose response is the magnitude model of
    `ModeleCloche.h`, prewarped at the centre by its `tangenteCloche`. */
namespace matcheq
{
/** Coefficients of one zero-delay-feedback state-variable bell. */
struct CoefsCloche
{
    double a1 = 1.0, a2 = 0.0, a3 = 0.0, m1 = 0.0, k = 1.0 / qualiteCloche;
};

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
    (s² + (A/Q)s + 1) / (s² + s/(QA) + 1), A = `amplitudeCloche (gain)`, integrated
    trapezoidally. At 0 dB `m1` is exactly 0, so the bell passes its input unchanged. */
[[nodiscard]] inline CoefsCloche coefsCloche (double g, float gainDb) noexcept
{
    const double a = amplitudeCloche ((double) gainDb);
    const double k = 1.0 / (qualiteCloche * a);
    return coefsClocheDepuisK (g, k, k * (a * a - 1.0));
}

} // namespace matcheq
