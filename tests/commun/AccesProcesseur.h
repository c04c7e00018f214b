#pragma once

#include "plugin/PluginProcessor.h"

/** The tests' way into the processor: the engine it owns (to hand to `matcheq::AccesMoteur`,
    or to drive as the processor does) and its parameter tree. The processor declares it a
    friend, so that its public section holds only what the host, the editor and the tools call. */
class AccesProcesseur
{
public:
    [[nodiscard]] static matcheq::Moteur& moteur (MatchProcessor& p) noexcept { return p.moteur; }
    [[nodiscard]] static juce::AudioProcessorValueTreeState& parametres (MatchProcessor& p) noexcept { return p.parametres; }
};
