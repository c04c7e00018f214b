#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct Vue;

/** The strip under the spectrum view: the equaliser's correction in colour as applied now
    (at the current Amount), dotted at 100 %, with how far the track lies from the target in
    the instrument's core before and after. It only draws from the view record. */
class Correction final : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics&) override;

    /** Half-range of the dB scale: 10, or 20 once the applied correction goes beyond 10 dB. */
    [[nodiscard]] float demiEchelle() const noexcept;

    const Vue* vue = nullptr; ///< what to draw; null until the first refresh
};
