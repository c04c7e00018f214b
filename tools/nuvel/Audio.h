#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>

/** The input file, opened once, and what the output copies from it. */
struct Entree
{
    std::string chemin; ///< as typed
    std::unique_ptr<juce::AudioFormatReader> lecteur;
    juce::AudioFormat* format = nullptr; ///< owned by `Formats`
    std::string nomFormat;               ///< "WAV", "AIFF"…
    int canaux = 0;
    double frequence = 0;
    int bits = 0;
    juce::int64 longueur = 0; ///< in frames
};

/** The audio file formats this build of the framework reads and writes (WAV and AIFF, FLAC
    when the framework is built with it). */
class Formats
{
public:
    Formats();

    /** Opens an input the processor can take: a readable file in a known format, mono or
        stereo, with samples in it. @throws Echec (fichier) with the reason. */
    [[nodiscard]] Entree ouvrir (const std::string& chemin);

    /** Refuses an output name whose extension belongs to another format than the input's:
        the output is always written in the input's format. @throws Echec (usage) */
    void verifierExtension (const Entree& entree, const std::string& sortie);

    /** A writer into `fichier` with the input's format, sample rate, channels, bit depth and
        metadata. @throws Echec (fichier) when the format cannot write them. */
    [[nodiscard]] std::unique_ptr<juce::AudioFormatWriter> ecrivain (const Entree& entree, const juce::File& fichier);

    /** A writer into `fichier` for a new file named `nom`: the format its extension names,
        WAV when it names none. @throws Echec (fichier) */
    [[nodiscard]] std::unique_ptr<juce::AudioFormatWriter> ecrivain (const std::string& nom, const juce::File& fichier,
                                                                     double frequence, int canaux, int bits);

    /** Frames in a written file as read back, or −1 when it does not read. */
    [[nodiscard]] juce::int64 longueurRelue (const juce::File& fichier);

    /** The extensions that can be read, for messages: ".wav, .aiff…". */
    [[nodiscard]] std::string extensions() const;

private:
    juce::AudioFormatManager gestionnaire;
};
