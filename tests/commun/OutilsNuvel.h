#pragma once

// Helpers for running the built `nuvel` as a user would, on signals made here.

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace outils
{
/** What a run of the program left: its exit code and what it printed. */
struct Execution
{
    int code = -1;
    std::string sortie;  ///< stdout
    std::string erreurs; ///< stderr
};

/** Runs the built program with these arguments (no shell), stdin closed. */
Execution lancer (const std::vector<std::string>& arguments);

/** A fresh, empty folder, removed with everything in it when the object goes. */
struct Dossier
{
    Dossier();
    ~Dossier();
    [[nodiscard]] std::string chemin (const std::string& nom) const;
    /** The names of the files in it, hidden ones included, sorted. */
    [[nodiscard]] std::vector<std::string> fichiers() const;
    juce::File racine;
};

/** Writes `son` at `frequence` Hz with `bits` bits, as WAV or AIFF by the name's extension. */
void ecrire (const std::string& chemin, const juce::AudioBuffer<float>& son, double frequence, int bits);

/** A file read back whole, with what its header says. */
struct Son
{
    juce::AudioBuffer<float> echantillons;
    double frequence = 0;
    int bits = 0;
    std::string format;
};
[[nodiscard]] Son lire (const std::string& chemin);

/** A steady sine, the same on every channel. */
[[nodiscard]] juce::AudioBuffer<float> sinus (double hz, double secondes, double frequence, int canaux, float niveau);

/** Pink noise with a resonance (a bell of `bosseDb` at `bosseHz`, Q 2), made from a fixed seed. */
[[nodiscard]] juce::AudioBuffer<float> bruitRoseBosse (double secondes, double frequence, double bosseHz, double bosseDb);

/** Integrated loudness measured by libebur128, LUFS. */
[[nodiscard]] double sonie (const juce::AudioBuffer<float>& son, double frequence);

/** The JSON report written by --rapport. */
[[nodiscard]] juce::var rapport (const std::string& chemin);
} // namespace outils
