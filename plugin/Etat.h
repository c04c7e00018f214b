#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The envelope of a saved state: the framework's binary wrapper (a magic number, the text's
    length, the XML text) around one root element. The plug-in reads the blocks a host hands it
    through it, and `nuvel` the state files it is given. */
namespace enveloppeEtat
{
/** The type of a saved state's root, which is also the type of the parameter tree. */
inline constexpr const char* racine = "NUVEL";

/** A state is a few kilobytes: a block of more bytes than this is not one. */
inline constexpr int octetsMax = 1 << 20;

/** The root element of the saved state in the `taille` bytes at `donnees`, or nullptr when
    they are not one: at most `octetsMax` bytes, the framework's wrapper, a text its parser can
    be trusted with (`xmlAnalysable`), a root named `racine` whatever its case, and nothing the
    framework would mishandle as it turns the document into a tree. */
[[nodiscard]] std::unique_ptr<juce::XmlElement> lire (const void* donnees, int taille);
} // namespace enveloppeEtat
