#pragma once

#include "matcheq/Enregistrements.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct Vue;

/** The legend of the target line: "visé : " and the noise target in lower case, or
    "visé : référence « nom »" while a reference is in force. */
[[nodiscard]] juce::String texteVisee (const matcheq::Appris& appris);

/** The upper view: the track's smoothed spectrum on a third-octave-style scale, where pink
    noise reads flat, with the target line, the spectrum after correction at the same
    loudness, the instrument's useful zone and the background noise. It only draws: the
    content component's refresh points `vue` at its view record and drives the scale. */
class VueSpectre final : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics&) override;

    const Vue* vue = nullptr; ///< what to draw; null until the first refresh
    float hautDb = -20.0f;    ///< level at the top edge of the plot (dB); 54 dB below is the bottom
    bool premier = true;      ///< the next scale update jumps instead of easing
};

/** Draws `chemin` dashed in the context's current colour: dashes of `trait`, gaps of `blanc`,
    stroked `epaisseur` wide with mitred joints and butt ends. */
void pointille (juce::Graphics& g, const juce::Path& chemin, float epaisseur, float trait, float blanc);
