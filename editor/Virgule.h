#pragma once

#include <juce_core/juce_core.h>

/** `valeur` with `decimales` decimals and a decimal comma ("2,3"); the shortest plain form
    when `decimales` is 0. A value that rounds to zero is written without a minus sign. */
[[nodiscard]] juce::String virgule (float valeur, int decimales);
