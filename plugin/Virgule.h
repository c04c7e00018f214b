#pragma once

#include "matcheq/Chiffres.h"

#include <juce_core/juce_core.h>

/** A number as the plug-in and the editor write it, by the one rule of `matcheq::ecrireNombre`:
    `decimales` decimals and a decimal comma ("2,3"), a half rounded as `arrondi` says, and
    `moins` before a negative value: "-" in the parameters' texts and the editor's readouts,
    `matcheq::moinsTypographique` where the text is set for reading. */
[[nodiscard]] juce::String virgule (double valeur, int decimales, matcheq::Arrondi arrondi, const char* moins = "-");
