#include "NoyauCloches.h"

#include <utility>

// Two bands per 32-byte vector. Built with AVX2 enabled (and no FMA: a fused multiply-add
// would round differently from the plain loop); called only where the processor has it.

namespace matcheq
{
#if defined(__AVX2__)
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
    return __builtin_cpu_supports ("avx2") ? noyau2 : nullptr;
}
#else
NoyauCloches noyauAvx2() noexcept { return nullptr; }
#endif
} // namespace matcheq
