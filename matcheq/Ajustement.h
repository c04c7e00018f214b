#pragma once

#include "Enregistrements.h"

namespace matcheq
{
/** Fits the active bells to `courbe.correction` at `fs` and works out the loudness
    compensation table from the learned `spectre`. All zero when the curve is not valid. */
[[nodiscard]] Cloches ajusterCloches (const Courbe& courbe, const Spectre& spectre, double fs);
} // namespace matcheq
