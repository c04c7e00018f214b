#pragma once

#include "matcheq/Reference.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <mutex>
#include <optional>

/** Reads a reference recording and learns it on a background thread of its own, so that
    neither the audio thread nor the editor waits for it. The thread touches only this object
    (its file, its reader, its learning, its result): the editor starts it from a user action,
    polls the result from its refresh tick and hands it to the processor itself. Destroying
    the object stops the thread at the next slice and waits for it. */
class ChargementReference final : private juce::Thread
{
public:
    ChargementReference();
    ~ChargementReference() override;

    /** The file patterns the chooser offers: every format the loader reads. */
    [[nodiscard]] juce::String motifs() const;
    /** `fichier`'s extension is one of a format the loader reads. */
    [[nodiscard]] bool estAudio (const juce::File& fichier) const;

    /** Starts learning `fichier`, shown by its name (message thread; never from a timer). A
        learning still running is abandoned first, and its result with it. */
    void lancer (const juce::File& fichier);

    /** A learning was started and its result not taken yet. */
    [[nodiscard]] bool enCours() const noexcept { return actif; }
    /** The name of the file being learned (message thread). */
    [[nodiscard]] const juce::String& nom() const noexcept { return nomFichier; }
    /** How much of the file was read, 0 to 1. */
    [[nodiscard]] float progression() const noexcept { return avance.load(); }

    /** The result, once, when the thread has finished (message thread). */
    [[nodiscard]] std::optional<matcheq::ReferenceApprise> prendre();

private:
    void run() override;
    [[nodiscard]] matcheq::ReferenceApprise apprendre();

    juce::AudioFormatManager formats;
    juce::File fichier;
    juce::String nomFichier;
    bool actif = false;
    std::atomic<float> avance { 0.0f };

    std::mutex verrou; ///< guards `resultat` between the thread and the message thread
    std::optional<matcheq::ReferenceApprise> resultat;
};
