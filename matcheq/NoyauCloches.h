#pragma once

/** The inner loop of the real-time equaliser: one chunk of up to 32 stereo samples through
    the chain of bells.

    Both channels of a band sit side by side in one vector; kernels for wider vectors also
    put several bands in one vector, each band one sample behind the one before it, so
    that one vector step advances several bells of the chain at once. Every kernel performs
    the arithmetic of the plain loop on the same states, coefficients and chunks. The baseline
    kernel does it in the same order and gives the same bits; the wide kernels fuse the
    filter's multiply-adds, so that their outputs may differ by a few units in the last place. */
namespace matcheq
{
/** 29 bells padded to a whole number of the widest vectors (four bands). */
inline constexpr int bandesAlignees = 32;
/** The chunk the coefficients, fades and smoothers move by. */
inline constexpr int tailleMorceau = 32;
/** Most samples one kernel call runs: 32 chunks whose coefficients stay put (a block of 1024
    fills and drains the wavefront once). */
inline constexpr int tailleVague = 32 * tailleMorceau;
/** Pair index in `PlanCloches::entree` of the first sample. */
inline constexpr int decalageEntree = 3;

/** Filter memories, band after band, with the left and right channels side by side. */
struct alignas (64) MemoiresCloches
{
    double s1[bandesAlignees][2];
    double s2[bandesAlignees][2];
};

/** Everything a kernel needs for one chunk, each per-band value written twice (left and
    right lanes). Lives in the engine, so that nothing is built on the audio thread's stack
    beyond a few small tables. */
struct alignas (64) PlanCloches
{
    int nbBandes;    ///< bells that run, bands 0 to nbBandes − 1
    int taille;      ///< samples: 1 to 32 when `glissement`, else 1 to `tailleVague`
    bool glissement; ///< one chunk in which the bands of `changeBande` glide

    // Coefficients in force at the end of the chunk (`EgaliseurTempsReel::coefs`).
    double a1[bandesAlignees][2], a2[bandesAlignees][2], a3[bandesAlignees][2], m1[bandesAlignees][2];
    double k[bandesAlignees][2];
    // For the bands whose gain changed at the chunk's start: where `k` and `m1` glide from,
    // the prewarped frequency to recompute a1..a3 with, and an all-ones lane mask.
    double kDepart[bandesAlignees][2], m1Depart[bandesAlignees][2], g[bandesAlignees][2];
    long long change[bandesAlignees][2];
    bool changeBande[bandesAlignees];

    /** Input pairs (left, right), sample j at pair `decalageEntree` + j; the pairs around
        them are read by the kernels for lanes that do not count, whatever they hold. */
    double entree[2 * (decalageEntree + tailleVague + bandesAlignees + 8)];
    /** Output pairs, sample j at pair j, already rounded to float. */
    double sortie[2 * tailleVague];
};

/** Runs `plan.taille` samples of `plan.entree` through bells 0 to `plan.nbBandes` − 1
    (at least one) with `memoires` and writes `plan.sortie`. The samples are cut into chunks
    of 32 from the first; at the end of each chunk the memories of a band and channel are
    reset to 0 when one of them is no longer finite. */
using NoyauCloches = void (*) (PlanCloches& plan, MemoiresCloches& memoires) noexcept;

/** One band per vector (16 bytes): the baseline of every 64-bit x86 and of ARM. */
[[nodiscard]] NoyauCloches noyauDeBase() noexcept;
/** Two bands per vector with AVX2 and FMA, or null when this processor lacks them. */
[[nodiscard]] NoyauCloches noyauAvx2() noexcept;
/** Four bands per vector with AVX-512 and FMA, or null when this processor lacks them. */
[[nodiscard]] NoyauCloches noyauAvx512() noexcept;
/** The kernel the engine runs: the widest this processor has, unless the build caps it
    (CMake's `NUVEL_NOYAU`: "avx2" or "base"), so that a machine times its narrower kernels
    through a host; a cap never picks a kernel the processor lacks. */
[[nodiscard]] NoyauCloches noyauLePlusRapide() noexcept;
/** The kernel `noyauLePlusRapide` picks under a cap ("base", "avx2"; null or anything else: none). */
[[nodiscard]] NoyauCloches noyauNomme (const char* nom) noexcept;
/** "base", "AVX2" or "AVX-512"; "?" for anything else. */
[[nodiscard]] const char* nomNoyau (NoyauCloches noyau) noexcept;
} // namespace matcheq
