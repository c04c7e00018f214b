/*
 * Loads the built plug-in through JUCE's own VST3 or LV2 hosting, looks up its parameters and
 * pushes audio through it in blocks. An instance comes out of `charger` already prepared, so
 * `regler` and `traiter` can be used on it at once. Problems are reported as GoogleTest failures,
 * so these functions belong inside a running test. Lookups and loading signal failure with a null
 * pointer.
 */
#include "Hote.h"

#include <gtest/gtest.h>

namespace
{
/** The plug-in as built, unless the environment names another copy of it (NUVEL_HOTE_VST3,
    NUVEL_HOTE_LV2: the bundles unpacked from the Debian package, tests/paquet). */
juce::File bundle (const char* variable, const char* construit)
{
    const auto autre = juce::SystemStats::getEnvironmentVariable (variable, {});
    // A variable that is unset and one set to an empty string both fall back to the built path.
    return juce::File (autre.isNotEmpty() ? autre : juce::String (construit));
}
} // namespace

namespace hote
{
const char* nomFormat (Format f)
{
    return f == Format::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> charger (Format format, double frequence, int bloc, int canaux)
{
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::String identifiant;
    if (format == Format::vst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        identifiant = bundle ("NUVEL_HOTE_VST3", NUVEL_VST3).getFullPathName();
    }
    else
    {
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        // Called for its effect on the format object, as the result is dropped: the LV2 plug-in is
        // then looked up by URI, not by path, so its bundle must be known first. The search path
        // is the folder that holds the bundle, hence the parent directory.
        pluginFormat->searchPathsForPlugins (
            juce::FileSearchPath (bundle ("NUVEL_HOTE_LV2", NUVEL_LV2).getParentDirectory().getFullPathName()), false, false);
        identifiant = NUVEL_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat->findAllTypesForFile (types, identifiant);
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << identifiant;
        return nullptr;
    }

    juce::String erreur;
    auto instance = pluginFormat->createInstanceFromDescription (*types[0], frequence, bloc, erreur);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot load " << nomFormat (format) << ": " << erreur;
        return nullptr;
    }

    // Any count other than 1 asks for stereo. A refused layout records a failure, but the instance
    // is still prepared and returned.
    const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (ensemble);
    disposition.outputBuses.add (ensemble);
    if (! instance->setBusesLayout (disposition))
        ADD_FAILURE() << nomFormat (format) << " refused " << canaux << " channel(s)";

    instance->setRateAndBufferSizeDetails (frequence, bloc);
    instance->prepareToPlay (frequence, bloc);
    return instance;
}

juce::AudioProcessorParameter* parametre (juce::AudioPluginInstance& instance, const juce::String& nom)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == nom)
            return p;
    return nullptr;
}

namespace
{
juce::AudioProcessorParameter* parIdentifiant (juce::AudioPluginInstance& instance, const juce::String& id)
{
    for (auto* p : instance.getParameters())
        if (auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); h != nullptr && h->getParameterID() == id)
            return p;
    return nullptr;
}
} // namespace

juce::AudioProcessorParameter* bypassDuGreffon (juce::AudioPluginInstance& instance)
{
    // The identifier is tried first because it is exact; the display name serves when no hosted
    // parameter carries it.
    if (auto* p = parIdentifiant (instance, "des:" NUVEL_LV2_URI ":bypass"))
        return p;
    return parametre (instance, "Bypass");
}

juce::AudioProcessorParameter* bypassDeLHote (juce::AudioPluginInstance& instance)
{
    return parIdentifiant (instance, "sym:enabled");
}

void regler (juce::AudioPluginInstance& instance, const juce::String& nom, float valeurPlaine)
{
    auto* p = parametre (instance, nom);
    // On a missing parameter this leaves only `regler`: the calling test runs on with the value
    // not set.
    ASSERT_NE (p, nullptr) << nom;
    // Without a `RangedAudioParameter` to convert, the ranges are written out here and must follow
    // the plug-in's: Pente −3 gives (−3 + 9) / 12 = 0.5, Amount 100 gives 0.5. Other names must
    // already be given between 0 and 1.
    float normalisee = valeurPlaine;
    if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
        normalisee = r->convertTo0to1 (valeurPlaine);
    else if (nom == "Amount")
        normalisee = valeurPlaine / 200.0f;
    else if (nom == "Pente")
        normalisee = (valeurPlaine + 9.0f) / 12.0f;
    else if (nom == "Famille")
        normalisee = valeurPlaine / 13.0f;
    else if (nom == "Cible")
        normalisee = valeurPlaine / 3.0f;
    p->setValueNotifyingHost (normalisee);
}

// Works in place: each block's output replaces its input in `signal`. `bloc` must be positive, or
// the loop would not advance.
void traiter (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int bloc)
{
    juce::MidiBuffer midi;
    const int canaux = signal.getNumChannels();
    juce::AudioBuffer<float> morceau (canaux, bloc);
    for (int debut = 0; debut < signal.getNumSamples(); debut += bloc)
    {
        const int n = juce::jmin (bloc, signal.getNumSamples() - debut);
        // The last block may be shorter: 1000 samples in blocks of 512 give 512, then 488. The
        // final `true` keeps the memory already allocated.
        morceau.setSize (canaux, n, false, false, true);
        for (int c = 0; c < canaux; ++c)
            morceau.copyFrom (c, 0, signal, c, debut, n);
        instance.processBlock (morceau, midi);
        for (int c = 0; c < canaux; ++c)
            signal.copyFrom (c, debut, morceau, c, 0, n);
    }
}
} // namespace hote
