#pragma once

#include <juce_core/juce_core.h>

/** The one rule for the numbers the plug-in, the editor and the command-line tool write:
    `valeur` with `decimales` decimals and a decimal comma ("2,3"), rounded to a whole number
    when `decimales` is 0, and `moins` before a negative value: "-" in the parameters' texts and
    the editor's readouts, the typographic "−" where the text is set for reading. A value that
    rounds to zero is written as zero, never "-0". */
[[nodiscard]] juce::String virgule (double valeur, int decimales, const char* moins = "-");
