#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** What the command line asks for. File names are kept as typed (UTF-8). */
struct Options
{
    std::string entree;             ///< the file to listen to and correct
    std::string sortie;             ///< -o: the corrected file
    std::optional<std::string> nom; ///< --nom: the track name a host would report
    /** Parameter options, each with the value it sets (plain value, not normalised),
        in the order the host sees the parameters. */
    std::vector<std::pair<juce::RangedAudioParameter*, float>> reglages;
    std::string etat;       ///< --etat: where to save the state after learning
    std::string depuisEtat; ///< --depuis-etat: a saved state to start from
    std::string image;      ///< --image: PNG of the editor at the end
    std::string rapport;    ///< --rapport: the report as JSON
    std::string ab;         ///< --ab: untouched and corrected in turns, to listen to
    std::string exemple;    ///< --exemple: write the built-in example there
    std::string reference;  ///< --reference: a recording to match the track to
    bool aide = false;
    bool version = false;
};

/** Reads the command line. The options that set a parameter are made from the processor's
    own parameters: each is "--" followed by the parameter's ID and accepts that parameter's
    range (a choice by index or by name). Host bypass has no option.
    @throws Echec (usage) on anything it cannot take as written. */
[[nodiscard]] Options lireOptions (int argc, const char* const* argv, juce::AudioProcessor& processeur);

/** The parameters a command line may set: every parameter but the host's bypass, in the
    order the host sees them. */
[[nodiscard]] std::vector<juce::RangedAudioParameter*> parametresReglables (juce::AudioProcessor& processeur);

/** The option of a parameter: "--" followed by its ID. */
[[nodiscard]] std::string nomOption (const juce::RangedAudioParameter& parametre);

/** A parameter's range as the messages write it: "de −9 à 3 dB/oct". */
[[nodiscard]] std::string bornes (const juce::RangedAudioParameter& parametre);

/** The --help text, in French, with the parameters' ranges and defaults read from the processor. */
[[nodiscard]] std::string texteAide (juce::AudioProcessor& processeur);
