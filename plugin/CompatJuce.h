#pragma once

// The few calls whose form changed between the JUCE releases the plug-in builds against.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <unordered_map>

#if JUCE_LINUX || JUCE_BSD
// The framework's step of its own message loop on Linux, for code that drives the loop by hand
// where modal loops are not compiled in (the tests). JUCE 8 moved it into juce::detail, along
// with the plug-in client header that declares it.
    #if __has_include(<juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>)
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace compat::detail
{
using juce::detail::dispatchNextMessageOnSystemQueue;
}
    #else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
namespace compat::detail
{
using juce::dispatchNextMessageOnSystemQueue;
}
    #endif
#endif

namespace compat
{
namespace detail
{
// The overloads and templates below are picked by the type JUCE declares, not by its version.
inline std::optional<juce::String> nomOptionnel (const std::optional<juce::String>& nom) { return nom; }
inline std::optional<juce::String> nomOptionnel (const juce::String& nom)
{
    return nom.isEmpty() ? std::nullopt : std::optional<juce::String> (nom);
}

template <typename Proprietes>
auto donnerCouleur (Proprietes& p, juce::Colour couleur, int) -> decltype (p.colourARGB = couleur.getARGB(), void())
{
    p.colourARGB = couleur.getARGB();
}
template <typename Proprietes>
void donnerCouleur (Proprietes& p, juce::Colour couleur, long)
{
    p.colour = couleur;
}

inline const void* adresse (const juce::ImagePixelData* donnees) { return donnees; }
inline const void* adresse (const juce::ImagePixelData::Ptr& donnees) { return donnees.get(); }
} // namespace detail

/** The host's track name, or nothing when the host gave none. JUCE 8.0.5 made the name optional;
    before, a plain string, where an empty string stands for "no name" (a host that reports only
    a colour sends an empty name). The overload is picked by the member's type. */
inline std::optional<juce::String> nomDePiste (const juce::AudioProcessor::TrackProperties& proprietes)
{
    return detail::nomOptionnel (proprietes.name);
}

/** Gives the track properties a colour, as a host that reports one does. JUCE 8.0.5 holds it as
    an optional ARGB value; before, as a juce::Colour. */
inline void donnerCouleur (juce::AudioProcessor::TrackProperties& proprietes, juce::Colour couleur)
{
    detail::donnerCouleur (proprietes, couleur, 0);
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

#if JUCE_LINUX || JUCE_BSD
/** Delivers the next message waiting in JUCE's queue, on the message thread; false when none
    was waiting. */
inline bool messageSuivant()
{
    return detail::dispatchNextMessageOnSystemQueue (true);
}
#endif

/** Where the pixels of `image` live: two images with the same address share them. JUCE 8 hands
    the pixel data out as a reference-counted pointer, JUCE 7 as a plain one. */
inline const void* donneesPixels (const juce::Image& image)
{
    return detail::adresse (image.getPixelData());
}

/** A writer of `format` into `flux` at `frequence`, `canaux` channels and `bits` bits per sample
    (32: floating point, as the format's writers have always taken it), with `metadonnees`.
    On success the writer owns the stream and `flux` is empty; on failure `flux` keeps it. JUCE 8
    takes the settings as AudioFormatWriterOptions and the stream as a unique_ptr. */
inline std::unique_ptr<juce::AudioFormatWriter> ecrivain (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream>& flux,
                                                          double frequence, int canaux, int bits,
                                                          const juce::StringPairArray& metadonnees)
{
#if __has_include(<juce_audio_formats/format/juce_AudioFormatWriterOptions.h>)
    std::unordered_map<juce::String, juce::String> valeurs;
    for (const auto& cle : metadonnees.getAllKeys())
        valeurs[cle] = metadonnees[cle];
    return format.createWriterFor (flux, juce::AudioFormatWriterOptions {}
                                             .withSampleRate (frequence)
                                             .withNumChannels (canaux)
                                             .withBitsPerSample (bits)
                                             .withMetadataValues (valeurs));
#else
    std::unique_ptr<juce::AudioFormatWriter> w (
        format.createWriterFor (flux.get(), frequence, (unsigned int) canaux, bits, metadonnees, 0));
    if (w != nullptr)
        flux.release(); // the writer owns it now
    return w;
#endif
}
} // namespace compat
