#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "matcheq/Moteur.h"
#include "plugin/VerrouFilDesMessages.h"

/** Nuvel's audio processor: the one object the host creates. It holds the five parameters,
    owns the engine, answers the host's fixed questions and saves the learned profile with
    the project. Every decision about sound lives in the engine. */
class MatchProcessor final : public juce::AudioProcessor
{
public:
    MatchProcessor();
    ~MatchProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The five parameters, in the order the host sees them (Parametres.cpp, with the texts of
        their values). */
    static juce::AudioProcessorValueTreeState::ParameterLayout reglages();

    /** The four target names, in parameter order. */
    static juce::StringArray nomsCibles();

    /** True while the sound goes through untouched: the "bypass" parameter is on, or the host's
        own bypass was in force at the last block. Any thread. */
    [[nodiscard]] bool sonContourne() const noexcept;

    /** The parameter `id` (one of `ids::`): what the editor's controls attach to, what the
        tools set and print. */
    [[nodiscard]] juce::RangedAudioParameter& parametre (juce::StringRef id) noexcept
    {
        auto* p = parametres.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /** The raw value of the parameter `id`, as the engine and the audio path read it (a choice's
        index as a float). Any thread. */
    [[nodiscard]] float valeurBrute (juce::StringRef id) const noexcept
    {
        const auto* brut = parametres.getRawParameterValue (id);
        jassert (brut != nullptr);
        return brut->load();
    }

    /** The engine, to read: its snapshot, display values, listening flag and the profile in
        force (the editor, the tools). */
    [[nodiscard]] const matcheq::Moteur& lectureMoteur() const noexcept { return moteur; }

    /** Asks the engine for a new listen (the editor's button). */
    void demanderReecoute() noexcept { moteur.demanderReecoute(); }

    /** Matches the track to a reference learned from a recording, or (not `presente`) goes back
        to the noise target in force (the editor). */
    void choisirReference (const matcheq::Reference& reference) { moteur.choisirReference (reference); }

    /** How many saved states have been restored so far: a reference learned while the host
        restored a project belongs to the project that was there before (any thread). */
    [[nodiscard]] int nombreRestaurations() const noexcept { return restaurations.load(); }

    /** For a host rendering offline (the command-line tool): waits until the engine's worker
        has done what was asked of it before (`Moteur::attendreRepos`). */
    bool attendreRepos (double secondes) { return moteur.attendreRepos (secondes); }

private:
    /** The tests reach the engine and the parameter tree through it (tests/commun/AccesProcesseur.h). */
    friend class AccesProcesseur;

    /** The common path of both processing entry points: `bypass` plays the untouched sound at
        the same loudness, through the same ramp whether the plug-in's own switch or the host's
        bypass asks for it. */
    void traiterBloc (juce::AudioBuffer<float>& buffer, bool bypass) noexcept;

    // Declared first: held while the members below are built and again while they are
    // destroyed, when the host does either off the message thread.
    VerrouFilDesMessages priseConstruction;

    /** Before `moteur`, so that it outlives it: the engine's worker reads its raw values
        (`Moteur::poserSources`). */
    juce::AudioProcessorValueTreeState parametres;
    matcheq::Moteur moteur;

    std::atomic<float>* valeurAmount = nullptr;
    std::atomic<float>* valeurBypass = nullptr;
    juce::RangedAudioParameter* parametreBypass = nullptr;
    /** The last block came through processBlockBypassed (the host's bypass, for the editor). */
    std::atomic<bool> bypassHote { false };
    std::atomic<int> restaurations { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchProcessor)
};
