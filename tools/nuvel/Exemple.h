#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The built-in example: 24 seconds of a small band made of synthesised instruments (kick,
    snare, hi-hat, bass, pad and a lead), stereo at 48 kHz. Made from a fixed seed, so that it
    is the same on every run. Mixed on the dark side on purpose (a thick low-mid, a dull top),
    so that the correction has something to do. */
[[nodiscard]] juce::AudioBuffer<float> fabriquerExemple();

inline constexpr double frequenceExemple = 48000.0;
