// The kernel the dispatch picks, against the processor's own account of itself, read here
// the documented way (CPUID, and XGETBV for what the operating system saves at a switch),
// independently of the engine's detection: a detection that fails on one system or one
// compiler's runtime (it would fall back to the baseline kernel, every other test still
// passing) shows here.

#include "matcheq/NoyauCloches.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#if defined(__x86_64__) && defined(__GNUC__)
    #include <cpuid.h>
#endif

using namespace matcheq;

namespace
{
/** The widest kernel this processor and its operating system run, by nomNoyau's names; empty
    where this test cannot ask (x86-64 with a compiler without GCC's inline assembly). */
std::string noyauDuProcesseur()
{
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid (1, &a, &b, &c, &d) == 0)
        return "base";
    const bool fma = (c & (1u << 12)) != 0, osxsave = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
    if (! fma || ! osxsave || ! avx)
        return "base";
    unsigned xcr0 = 0, haut = 0;
    __asm__ volatile("xgetbv"
                     : "=a"(xcr0), "=d"(haut)
                     : "c"(0));
    (void) haut;
    // Saved at a switch: the 256-bit registers' upper halves (SSE and AVX state); for AVX-512
    // also the mask registers and the 512-bit registers' upper parts.
    const bool ymm = (xcr0 & 0x06u) == 0x06u, zmm = (xcr0 & 0xe6u) == 0xe6u;
    if (! ymm || __get_cpuid_count (7, 0, &a, &b, &c, &d) == 0)
        return "base";
    const bool avx2 = (b & (1u << 5)) != 0;
    const bool avx512 = (b & (1u << 16)) != 0 && (b & (1u << 17)) != 0 && (b & (1u << 31)) != 0; // F, DQ, VL
    if (zmm && avx512)
        return "AVX-512";
    return avx2 ? "AVX2" : "base";
#elif defined(_M_X64) || defined(_M_AMD64)
    return {};
#else
    return "base"; // the wide kernels are x86's only
#endif
}
} // namespace

TEST (Noyaux, LeChoixSuitLeProcesseur)
{
    const char* choisi = nomNoyau (noyauNomme (nullptr));
    std::printf ("Bell kernel chosen: %s\n", choisi);
    const std::string attendu = noyauDuProcesseur();
    if (attendu.empty())
        GTEST_SKIP() << "no inline assembly to read the processor with";
    EXPECT_EQ (choisi, attendu);
}
