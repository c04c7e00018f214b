#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The built-in example: 24 seconds of a small band made of synthesised instruments (kick,
    snare, hi-hat, bass, pad and a lead), stereo at 48 kHz. Made from a fixed seed, so that it
    is the same on every run. Balanced close to pink noise, then spoilt on purpose by a bus EQ
    anyone hears at once: a boomy low-mid (+9 dB at 250 Hz) and a harsh resonance (+12 dB at
    3 kHz), so that the correction has something plain to do. */
[[nodiscard]] juce::AudioBuffer<float> fabriquerExemple();

inline constexpr double frequenceExemple = 48000.0;
