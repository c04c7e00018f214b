#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include <ebur128.h>

/** Integrated loudness (LUFS) and sample peak of a stream of blocks, measured by libebur128,
    a meter independent of the engine's own K-weighting. */
class Sonie
{
public:
    Sonie (int canaux, double frequence);
    ~Sonie();

    Sonie (const Sonie&) = delete;
    Sonie& operator= (const Sonie&) = delete;

    /** Adds the first `n` frames of `bloc`. */
    void ajouter (const juce::AudioBuffer<float>& bloc, int n);

    /** Integrated loudness in LUFS; minus infinity when nothing was loud enough to gate in
        (silence, or less than 400 ms). */
    [[nodiscard]] double integree() const;

    /** Largest absolute sample value seen. */
    [[nodiscard]] float crete() const noexcept { return maximum; }

    /** Samples beyond full scale, which an integer file clips. */
    [[nodiscard]] juce::int64 depassements() const noexcept { return auDela; }

private:
    ebur128_state* etat = nullptr;
    int nbCanaux;
    std::vector<float> entrelace;
    float maximum = 0;
    juce::int64 auDela = 0;
};
