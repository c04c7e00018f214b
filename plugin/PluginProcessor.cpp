#include "PluginProcessor.h"

#include "CompatJuce.h"
#include "Etat.h"
#include "Parametres.h"
#include "TexteUtf8.h"

#include <cmath>

MatchProcessor::MatchProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, enveloppeEtat::racine, reglages())
{
    valeurAmount = parametres.getRawParameterValue (ids::amount);
    valeurBypass = parametres.getRawParameterValue (ids::bypass);
    parametreBypass = parametres.getParameter (ids::bypass);
    // The worker is already running: publish the pointers atomically. It reads these values
    // until the engine joins it, and they live as long as `parametres`, which is declared
    // before `moteur` and so destroyed after it: keep that order.
    moteur.poserSources (parametres.getRawParameterValue (ids::famille), parametres.getRawParameterValue (ids::cible),
                         parametres.getRawParameterValue (ids::pente));
    priseConstruction.rendre();
}

MatchProcessor::~MatchProcessor()
{
    // The parameter state stops its timer as it goes: keep its callback off while it does.
    priseConstruction.prendre();
}

const juce::String MatchProcessor::getName() const { return "Nuvel"; }

void MatchProcessor::prepareToPlay (double sampleRate, int)
{
    moteur.preparer (sampleRate);
    setLatencySamples (0);
}

void MatchProcessor::releaseResources() {}

void MatchProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassHote.store (false, std::memory_order_relaxed);
    traiterBloc (buffer, valeurBypass->load (std::memory_order_relaxed) > 0.5f);
}

void MatchProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassHote.store (true, std::memory_order_relaxed);
    traiterBloc (buffer, true);
}

bool MatchProcessor::sonContourne() const noexcept
{
    return bypassHote.load (std::memory_order_relaxed) || valeurBypass->load (std::memory_order_relaxed) > 0.5f;
}

void MatchProcessor::traiterBloc (juce::AudioBuffer<float>& buffer, bool bypass) noexcept
{
    juce::ScopedNoDenormals sansDenormaux;

    const int entrees = getTotalNumInputChannels();
    for (int c = entrees; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const int nc = juce::jmin (entrees, buffer.getNumChannels());
    if (nc < 1 || buffer.getNumSamples() <= 0)
        return;

    const float a = matcheq::bornes::facteurAmount (valeurAmount->load (std::memory_order_relaxed));

    // Offline, the block path may wait for the worker: the render depends on the audio alone.
    auto* const* canaux = buffer.getArrayOfWritePointers();
    const int nbCanaux = juce::jmin (nc, 2);
    if (isNonRealtime())
        moteur.traiterHorsTempsReel (canaux, nbCanaux, buffer.getNumSamples(), a, bypass);
    else
        moteur.traiter (canaux, nbCanaux, buffer.getNumSamples(), a, bypass);
}

double MatchProcessor::getTailLengthSeconds() const { return 0.3; }
bool MatchProcessor::acceptsMidi() const { return false; }
bool MatchProcessor::producesMidi() const { return false; }

void MatchProcessor::reset()
{
    moteur.reinitialiserFiltres();
}

juce::AudioProcessorParameter* MatchProcessor::getBypassParameter() const
{
    // The LV2 wrapper overwrites the parameter it is given here from its "enabled" port before
    // every block, and sends the value back to the host each time: the editor's switch, or a
    // host setting the parameter by its URI, would be undone at the next block. Given none, it
    // calls processBlockBypassed while the host disables the plug-in, and the "bypass"
    // parameter stays the plug-in's own, like the others.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return parametreBypass;
}

bool MatchProcessor::hasEditor() const { return true; }
int MatchProcessor::getNumPrograms() { return 1; }
int MatchProcessor::getCurrentProgram() { return 0; }
void MatchProcessor::setCurrentProgram (int) {}
const juce::String MatchProcessor::getProgramName (int) { return {}; }
void MatchProcessor::changeProgramName (int, const juce::String&) {}

void MatchProcessor::updateTrackProperties (const TrackProperties& properties)
{
    const auto nom = compat::nomDePiste (properties);
    if (! nom.has_value())
        return;

    moteur.nommerPiste (textes::texteBorne (*nom));
}

bool MatchProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto entree = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainInputChannelSet();
    const auto sortie = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainOutputChannelSet();
    return entree == sortie
           && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MatchProcessor();
}
