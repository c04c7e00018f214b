#include "NoyauCloches.h"

#include <utility>

#if defined(__AVX2__) && defined(__FMA__)
    #include <immintrin.h>
    #define NOYAU_FUSIONNE
#endif

// Two bands per 32-byte vector. Built with AVX2 and FMA enabled (the bells' multiply-adds are
// fused); called only where the processor has both.

namespace matcheq
{
#if defined(__AVX2__) && defined(__FMA__)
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
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? noyau2 : nullptr;
}
#else
NoyauCloches noyauAvx2() noexcept
{
    return nullptr;
}
#endif
} // namespace matcheq
