#include "NoyauCloches.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
    #include <emmintrin.h>
#elif defined(__aarch64__) || defined(_M_ARM64)
    #include <arm_neon.h>
#endif

// The baseline kernel (one band per 16-byte vector: SSE2 or NEON) and the choice of the widest kernel
// the processor runs.

namespace matcheq
{
namespace
{
#include "NoyauGenerique.h"

void noyau1 (PlanCloches& plan, MemoiresCloches& memoires) noexcept
{
    NoyauGenerique<1>::executer (plan, memoires);
}
} // namespace

NoyauCloches noyauDeBase() noexcept { return noyau1; }

NoyauCloches noyauNomme (const char* nom) noexcept
{
    const bool base = nom != nullptr && std::strcmp (nom, "base") == 0;
    const bool avx2 = nom != nullptr && std::strcmp (nom, "avx2") == 0;
    // "avx2" skips only this first try, "base" skips both.
    if (! base && ! avx2)
        if (auto n = noyauAvx512())
            return n;
    if (! base)
        if (auto n = noyauAvx2())
            return n;
    return noyauDeBase();
}

NoyauCloches noyauLePlusRapide() noexcept
{
#ifdef NUVEL_NOYAU_PLAFOND
    static const NoyauCloches choisi = noyauNomme (NUVEL_NOYAU_PLAFOND);
#else
    // Static, so the processor is queried on the first call only.
    static const NoyauCloches choisi = noyauNomme (nullptr);
#endif
    return choisi;
}

const char* nomNoyau (NoyauCloches noyau) noexcept
{
    // Tested first, because an unsupported kernel's getter returns null too and would match.
    if (noyau == nullptr)
        return "?";
    if (noyau == noyauDeBase())
        return "base";
    if (noyau == noyauAvx2())
        return "AVX2";
    if (noyau == noyauAvx512())
        return "AVX-512";
    return "?";
}
} // namespace matcheq
