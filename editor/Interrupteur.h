#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The bypass switch on the "bypass" parameter: toggles on press, or with Space or Return. */
class Interrupteur final : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    explicit Interrupteur (juce::RangedAudioParameter& parametre);
    ~Interrupteur() override = default;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The switch is on (bypass engaged), as last reported by the attachment. */
    [[nodiscard]] bool estActif() const noexcept { return actif; }

private:
    void basculer();

    bool actif = false;
    juce::ParameterAttachment attache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Interrupteur)
};
