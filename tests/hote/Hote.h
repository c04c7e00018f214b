#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A minimal DAW stand-in: loads the built plug-in through JUCE's own plug-in hosting,
    in one of its formats, and drives it as a host would. */
namespace hote
{
enum class Format
{
    vst3,
    lv2
};

const char* nomFormat (Format);

/** Loads the built plug-in in the given format, prepared for a sample rate, block size and
    channel count (1 or 2, same in and out). Fails the current test when it cannot. */
std::unique_ptr<juce::AudioPluginInstance> charger (Format, double frequence = 48000.0, int bloc = 512, int canaux = 2);

/** The hosted parameter whose name is `nom` ("Amount", "Famille"…), or null. */
juce::AudioProcessorParameter* parametre (juce::AudioPluginInstance&, const juce::String& nom);

/** The plug-in's own "bypass" parameter, the one its editor's switch sets. An LV2 host also
    lists its "enabled" port as a parameter named "Bypass" (see `bypassDeLHote`): this one is
    found by its ID there, not by its name. */
juce::AudioProcessorParameter* bypassDuGreffon (juce::AudioPluginInstance&);

/** The LV2 host's own bypass, its "enabled" port as JUCE's hosting lists it (1 bypasses), or
    null for a format without one. */
juce::AudioProcessorParameter* bypassDeLHote (juce::AudioPluginInstance&);

/** Sets a hosted parameter from its plain value, as a host's automation would. */
void regler (juce::AudioPluginInstance&, const juce::String& nom, float valeurPlaine);

/** Runs `entree` through the instance in blocks of `bloc` samples, in place. */
void traiter (juce::AudioPluginInstance&, juce::AudioBuffer<float>& signal, int bloc);
} // namespace hote
