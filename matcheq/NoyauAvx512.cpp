#include "NoyauCloches.h"
#include "Processeur.h"

#include <utility>

#if defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512VL__) \
    && (defined(__FMA__) || defined(_MSC_VER)) // MSVC's /arch:AVX512 has FMA
    #include <immintrin.h>
    #define NOYAU_AVX512
#endif

// Four bands per 64-byte vector. Built with AVX-512 and FMA enabled (the bells' multiply-adds
// are fused); called only where the processor has them. Built without them (another
// processor, or one half of a build for two), it reports no such kernel.

namespace matcheq
{
#if defined(NOYAU_AVX512)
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
    return processeur::avx512() ? noyau4 : nullptr;
}
#else
NoyauCloches noyauAvx512() noexcept
{
    return nullptr;
}
#endif
} // namespace matcheq
