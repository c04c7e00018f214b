#include "PluginProcessor.h"

#include "CompatJuce.h"
#include "Parametres.h"
#include "TexteUtf8.h"
#include "editor/Virgule.h"

#include <cmath>

namespace textes
{
juce::String amountEnTexte (float valeur)
{
    return juce::String ((long long) std::nearbyint ((double) valeur)) + " %";
}

float amountDepuisTexte (const juce::String& texte)
{
    const auto nombre = texte.retainCharacters ("0123456789.,").replaceCharacter (',', '.');
    return juce::jlimit (matcheq::bornes::amount.min, matcheq::bornes::amount.max, (float) nombre.getDoubleValue());
}

juce::String penteEnTexte (float valeur)
{
    return virgule (valeur, 1) + " dB/oct";
}
} // namespace textes

MatchProcessor::MatchProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, "NUVEL", reglages())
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

juce::AudioProcessorValueTreeState::ParameterLayout MatchProcessor::reglages()
{
    using namespace juce;
    namespace bornes = matcheq::bornes;
    AudioProcessorValueTreeState::ParameterLayout layout;

    const auto plage = [] (const matcheq::BornesParametre& b) { return NormalisableRange<float> (b.min, b.max, b.pas); };

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { ids::amount, 1 }, "Amount", plage (bornes::amount), bornes::amount.defaut,
        AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float v, int) { return textes::amountEnTexte (v); })
            .withValueFromStringFunction ([] (const String& t) { return textes::amountDepuisTexte (t); })));

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { ids::bypass, 1 }, "Bypass", bornes::bypass.defaut != 0.0f));

    StringArray nomsFamilles;
    for (int f = (int) bornes::famille.min; f <= (int) bornes::famille.max; ++f)
        nomsFamilles.add (textes::utf8 (matcheq::familles::table[f].nom));
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ids::famille, 1 }, "Famille", nomsFamilles,
                                                        (int) bornes::famille.defaut));

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ids::cible, 1 }, "Cible", nomsCibles(),
                                                        (int) bornes::cible.defaut));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { ids::pente, 1 }, "Pente", plage (bornes::pente), bornes::pente.defaut,
        AudioParameterFloatAttributes()
            .withLabel ("dB/oct")
            .withStringFromValueFunction ([] (float v, int) { return textes::penteEnTexte (v); })));

    return layout;
}

juce::StringArray MatchProcessor::nomsCibles()
{
    juce::StringArray noms;
    for (const auto& cible : matcheq::cibles::table)
        noms.add (textes::utf8 (cible.nom));
    return noms;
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
    traiterBloc (buffer, valeurBypass->load (std::memory_order_relaxed) > 0.5f);
}

void MatchProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    traiterBloc (buffer, true);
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

juce::AudioProcessorParameter* MatchProcessor::getBypassParameter() const { return parametreBypass; }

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
