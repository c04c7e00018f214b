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
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    /** A toggle button to assistive technology, checked while bypass is engaged; pressing or
        toggling it flips bypass as one complete gesture. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The switch is on (bypass engaged), as last reported by the attachment. */
    [[nodiscard]] bool estActif() const noexcept { return actif; }

private:
    class Acces;

    void basculer();
    /** Takes a value reported by the attachment. */
    void recevoir (float v);

    bool actif = false;
    juce::ParameterAttachment attache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Interrupteur)
};
