#include "Processeur.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_AMD64))
    #include <intrin.h>
    #define PROCESSEUR_X86
#elif defined(__x86_64__)
    #include <cpuid.h>
    #include <immintrin.h> // _xgetbv: this file is built with XSAVE enabled (matcheq/CMakeLists.txt)
    #define PROCESSEUR_X86
#endif
#if defined(PROCESSEUR_X86) && defined(__APPLE__)
    #include <sys/sysctl.h>
#endif

namespace matcheq::processeur
{
#if defined(PROCESSEUR_X86)
namespace
{
struct Registres
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

/** CPUID for `feuille` and `sousFeuille`; zeros for a leaf the processor lacks. */
Registres cpuid (unsigned feuille, unsigned sousFeuille) noexcept
{
    Registres r;
    #if defined(_MSC_VER)
    int maximum[4], valeurs[4];
    __cpuid (maximum, 0);
    if ((unsigned) maximum[0] < feuille)
        return r;
    __cpuidex (valeurs, (int) feuille, (int) sousFeuille);
    r = { (unsigned) valeurs[0], (unsigned) valeurs[1], (unsigned) valeurs[2], (unsigned) valeurs[3] };
    #else
    if ((unsigned) __get_cpuid_max (0, nullptr) < feuille)
        return r;
    __cpuid_count (feuille, sousFeuille, r.eax, r.ebx, r.ecx, r.edx);
    #endif
    return r;
}

bool bit (unsigned valeur, int rang) noexcept { return ((valeur >> rang) & 1u) != 0; }

/** The register states the system saves (XCR0), or 0 when it does not say (no OSXSAVE). */
unsigned long long etatsSauves() noexcept
{
    if (! bit (cpuid (1, 0).ecx, 27)) // OSXSAVE
        return 0;
    return _xgetbv (0);
}

    #if defined(__APPLE__)
/** A "hw.optional" flag of macOS: 1 where the processor and the system offer it. */
bool offertParMacOS (const char* nom) noexcept
{
    int valeur = 0;
    size_t taille = sizeof valeur;
    return sysctlbyname (nom, &valeur, &taille, nullptr, 0) == 0 && valeur != 0;
}
    #endif
} // namespace

bool avx2Fma() noexcept
{
    const Registres base = cpuid (1, 0);
    return (etatsSauves() & 0x6) == 0x6 // SSE and AVX states
           && bit (base.ecx, 28) /* AVX */ && bit (base.ecx, 12) /* FMA */ && bit (cpuid (7, 0).ebx, 5) /* AVX2 */;
}

bool avx512() noexcept
{
    #if defined(__APPLE__)
    // macOS gives a thread the AVX-512 state on its first AVX-512 instruction, so XCR0 does
    // not show it before: the system says whether it offers it.
    return avx2Fma() && offertParMacOS ("hw.optional.avx512f") && offertParMacOS ("hw.optional.avx512dq")
           && offertParMacOS ("hw.optional.avx512vl");
    #else
    const Registres etendu = cpuid (7, 0);
    return avx2Fma() && (etatsSauves() & 0xE6) == 0xE6 // and the mask, ZMM_Hi256 and Hi16_ZMM states
           && bit (etendu.ebx, 16) /* F */ && bit (etendu.ebx, 17) /* DQ */ && bit (etendu.ebx, 31) /* VL */;
    #endif
}
#else
bool avx2Fma() noexcept
{
    return false;
}
bool avx512() noexcept { return false; }
#endif
} // namespace matcheq::processeur
