#include "NoyauCloches.h"

#include <utility>

#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512VL__) && defined(__FMA__)
    #include <immintrin.h>
    #define NOYAU_FUSIONNE
    // GCC 12's conversion intrinsics start from an "undefined" vector it then warns about.
    #if ! defined(__clang__)
        #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    #endif
#endif

// Four bands per 64-byte vector. Built with AVX-512 and FMA enabled (the bells' multiply-adds
// are fused); called only where the processor has them.

namespace matcheq
{
#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512VL__) && defined(__FMA__)
namespace
{
    #include "NoyauGenerique.h"

void noyau4 (PlanCloches& plan, MemoiresCloches& memoires) noexcept
{
    NoyauGenerique<4>::executer (plan, memoires);
}
} // namespace

NoyauCloches noyauAvx512() noexcept
{
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
                   && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("fma")
               ? noyau4
               : nullptr;
}
#else
NoyauCloches noyauAvx512() noexcept
{
    return nullptr;
}
#endif
} // namespace matcheq
