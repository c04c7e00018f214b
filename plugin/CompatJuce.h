#pragma once

// The few calls whose form changed between the JUCE releases the plug-in builds against.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <type_traits>

namespace compat
{
namespace detail
{
template <typename T>
struct EstOptionnel : std::false_type
{};
template <typename T>
struct EstOptionnel<std::optional<T>> : std::true_type
{};
} // namespace detail

/** The host's track name, or nothing when the host gave none. Newer JUCE releases carry an
    optional name; older ones a plain string, where an empty string stands for "no name"
    (a host that reports only a colour sends an empty name). */
inline std::optional<juce::String> nomDePiste (const juce::AudioProcessor::TrackProperties& proprietes)
{
    using TypeNom = std::decay_t<decltype (proprietes.name)>;
    if constexpr (detail::EstOptionnel<TypeNom>::value)
        return proprietes.name;
    else
        return proprietes.name.isEmpty() ? std::nullopt : std::optional<juce::String> (proprietes.name);
}

/** The font of typeface `nom` (or one of the framework's default names) at `hauteur`, with the
    framework's style flags. JUCE 8 builds fonts from `FontOptions`. */
inline juce::Font fonte (const juce::String& nom, float hauteur, int style)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (nom, hauteur, style));
#else
    return juce::Font (nom, hauteur, style);
#endif
}

/** Width of `texte` set in `font`. JUCE 8.0.2 moved it to the glyph arrangement. */
inline float largeurTexte (const juce::Font& font, const juce::String& texte)
{
#if JUCE_VERSION >= 0x080002
    return juce::GlyphArrangement::getStringWidth (font, texte);
#else
    return font.getStringWidthFloat (texte);
#endif
}
} // namespace compat
