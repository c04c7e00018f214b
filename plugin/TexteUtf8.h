#pragma once

// The program's own text is UTF-8 (its literals, the engine's names and notes): this is how it
// becomes a `juce::String`, whose plain `const char*` constructor would read it as ASCII.

#include <juce_core/juce_core.h>

#include <string>

namespace textes
{
/** A UTF-8 literal or C string as a `juce::String`. */
[[nodiscard]] inline juce::String utf8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

/** UTF-8 text as a `juce::String`. The framework's strings end at a zero byte, so the text
    is read up to its first one, as the C string form reads it. */
[[nodiscard]] inline juce::String utf8 (const std::string& texte)
{
    return juce::String::fromUTF8 (texte.c_str());
}
} // namespace textes
