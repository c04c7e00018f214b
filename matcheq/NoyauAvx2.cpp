#include "NoyauCloches.h"
#include "Processeur.h"

#include <utility>

#if defined(__AVX2__) && (defined(__FMA__) || defined(_MSC_VER)) // MSVC's /arch:AVX2 has FMA
    #include <immintrin.h>
    #define NOYAU_AVX2
#endif

// Two bands per 32-byte vector. Built with AVX2 and FMA enabled (the bells' multiply-adds are
// fused); called only where the processor has both. Built without them (another processor,
// or one half of a build for two), it reports no such kernel.

namespace matcheq
{
#if defined(NOYAU_AVX2)
namespace
{
    #include "NoyauGenerique.h"

void noyau2 (PlanCloches& plan, MemoiresCloches& memoires) noexcept
{
    NoyauGenerique<2>::executer (plan, memoires);
}
} // namespace

NoyauCloches noyauAvx2() noexcept
{
    return processeur::avx2Fma() ? noyau2 : nullptr;
}
#else
NoyauCloches noyauAvx2() noexcept
{
    return nullptr;
}
#endif
} // namespace matcheq
