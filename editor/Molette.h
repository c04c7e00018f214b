#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The Amount knob: a rotary control on the "amount" parameter (0 to 200 %). Vertical drag
    (Shift for fine steps), wheel, arrow keys; Alt-click or double-click returns to 50 %.
    Every change reaches the host as a gesture through the parameter attachment. */
class Molette final : public juce::Component,
                      public juce::SettableTooltipClient
{
public:
    explicit Molette (juce::RangedAudioParameter& parametre);
    /** Closes a drag gesture still open (the window closed under the mouse), so the host
        never keeps a parameter touched. */
    ~Molette() override;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    /** A slider to assistive technology: the value as shown, 0 to 200 % in steps of 1 %,
        settable, each setting one complete gesture. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The parameter's value in its own units, as last reported by the attachment. */
    [[nodiscard]] float valeurActuelle() const noexcept { return valeur; }

private:
    class Acces;

    /** Sets `v` (clamped) as one complete gesture when it differs from the shown value. */
    void poser (float v);
    /** Takes a value reported by the attachment. */
    void recevoir (float v);

    juce::ParameterAttachment attache;
    float valeur = 50.0f;
    float valeurGlisse = 50.0f;
    float dernierY = 0.0f;
    bool glisse = false;
    bool survol = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Molette)
};
