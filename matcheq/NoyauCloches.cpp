#include "NoyauCloches.h"

#include <utility>

// The baseline kernel (one band per 16-byte vector) and the choice of the widest kernel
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

NoyauCloches noyauLePlusRapide() noexcept
{
    if (auto n = noyauAvx512())
        return n;
    if (auto n = noyauAvx2())
        return n;
    return noyauDeBase();
}
} // namespace matcheq
