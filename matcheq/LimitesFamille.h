#pragma once

#include "Familles.h"

/** What each instrument family lets the correction do. */
namespace matcheq
{
/** Limits of a family index. Indices above 14 read those of 14 ("Instrument (pas sûr)"),
    negative ones those of 0. */
[[nodiscard]] const LimitesFamille& limitesFamille (int famille) noexcept;
} // namespace matcheq
