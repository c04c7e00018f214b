#pragma once

#include "matcheq/Numerique.h"

#include <cmath>
#include <cstdint>

/** The test signals: seeded white noise, pink noise, a resonance to put on it, a dark peaky
    noise and a sine. Standard library only, so that engine tests and benchmarks use them
    without JUCE. Every source is fully determined by its seed: tests whose expected numbers
    were measured on a signal keep getting that very signal, sample for sample. */
namespace kit
{
/** Seeded white noise: the 32-bit linear congruential generator x ← 1664525 · x + c, with
    c = 1013904223 unless a test shifts it (two channels that must differ from the same seed). */
struct Alea
{
    std::uint32_t etat = 12345u;
    std::uint32_t increment = 1013904223u;

    constexpr Alea() noexcept = default;
    constexpr explicit Alea (std::uint32_t graine, std::uint32_t plus = 0) noexcept
        : etat (graine), increment (1013904223u + plus)
    {
    }

    constexpr std::uint32_t suivant() noexcept
    {
        etat = etat * 1664525u + increment;
        return etat;
    }

    /** Uniform in [−0.5, 0.5), from the 24 high bits: exact as a float as well. */
    double blanc() noexcept { return (double) (suivant() >> 8) / 16777216.0 - 0.5; }

    /** The same as a float (bit for bit the float of `blanc`). */
    float blancf() noexcept { return (float) blanc(); }

    /** Uniform in [−0.5, 0.5), from all 32 bits. */
    double blanc32() noexcept { return (double) suivant() / 4294967296.0 - 0.5; }
};

/** Pink from white (−3 dB per octave from about 10 Hz to the top at 44.1 or 48 kHz), by the
    well-known sum of first-order sections (Paul Kellet's); white in [−0.5, 0.5) gives pink
    peaking near ±0.5. */
struct FiltreRose
{
    double k[7] {};

    double operator() (double blanc) noexcept
    {
        k[0] = 0.99886 * k[0] + blanc * 0.0555179;
        k[1] = 0.99332 * k[1] + blanc * 0.0750759;
        k[2] = 0.96900 * k[2] + blanc * 0.1538520;
        k[3] = 0.86650 * k[3] + blanc * 0.3104856;
        k[4] = 0.55000 * k[4] + blanc * 0.5329522;
        k[5] = -0.7616 * k[5] - blanc * 0.0168980;
        const double rose = 0.05 * (k[0] + k[1] + k[2] + k[3] + k[4] + k[5] + k[6] + blanc * 0.5362);
        k[6] = blanc * 0.115926;
        return rose;
    }
};

/** A resonance to put on a noise: the usual peaking biquad (RBJ) of `db` at `hz`, quality
    `q`. Two realisations of the same filter, which round differently: tests keep the one
    their figures were measured with. */
struct Resonance
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;                 ///< transposed direct form II memories
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0; ///< direct form I memories

    Resonance() = default;
    Resonance (double fs, double hz, double db, double q = 2.0) noexcept
    {
        const double a = std::pow (10.0, db / 40.0), w0 = 2.0 * matcheq::nombres::pi * hz / fs;
        const double alpha = std::sin (w0) / (2.0 * q), a0 = 1 + alpha / a;
        b0 = (1 + alpha * a) / a0;
        b1 = -2 * std::cos (w0) / a0;
        b2 = (1 - alpha * a) / a0;
        a1 = -2 * std::cos (w0) / a0;
        a2 = (1 - alpha / a) / a0;
    }

    /** Transposed direct form II. */
    double operator() (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    /** Direct form I. */
    double directe (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** One channel of pink noise, with the resonance when one is given (transposed form). */
struct BruitRose
{
    Alea alea;
    FiltreRose rose;
    Resonance resonance;
    bool avecResonance = false;

    explicit BruitRose (Alea a = {}) noexcept : alea (a) {}
    BruitRose (Alea a, const Resonance& r) noexcept : alea (a), resonance (r), avecResonance (true) {}

    double operator()() noexcept
    {
        const double p = rose (alea.blanc());
        return avecResonance ? resonance (p) : p;
    }
};

/** A dark, peaky noise (white through a gentle low-pass and a two-pole resonance near
    2.4 kHz at 48 kHz), so that a correction designed on it is far from flat. One per channel;
    the white samples come from outside, so that channels may share one generator. */
struct BruitSombre
{
    double bas = 0, z1 = 0, z2 = 0;

    double operator() (double blanc) noexcept
    {
        bas += 0.05 * (blanc - bas);
        const double y = bas + 1.6 * z1 - 0.81 * z2;
        z2 = z1;
        z1 = y;
        return 0.2 * bas + 0.02 * y;
    }
};

/** Sample n of a sine of `hz` at `fs`, amplitude `amplitude`, phase 0 at n = 0. */
inline double sinus (double hz, double amplitude, double fs, double n) noexcept
{
    return amplitude * std::sin (2.0 * matcheq::nombres::pi * hz * n / fs);
}
} // namespace kit
