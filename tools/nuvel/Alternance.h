#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Length of one turn of the before/after file, in seconds. */
inline constexpr double dureeTour = 4.0;

/** Length of the crossfade at each change of turn, in seconds: short enough to fall between
    notes, long enough not to click. */
inline constexpr double dureeBascule = 0.01;

/** Writes into `ecrivain` the untouched and the corrected file in turns of `dureeTour` seconds,
    untouched first, from the same point in time, so that the correction can be heard in any
    player. The corrected turns are scaled by `gain` (linear), which brings them to the
    untouched file's loudness. Both readers hold the same channels and length.
    @returns false when a read or the write fails. */
[[nodiscard]] bool ecrireAlternance (juce::AudioFormatReader& original, juce::AudioFormatReader& corrige, float gain,
                                     juce::AudioFormatWriter& ecrivain);
