// Whole-plug-in comparison: the built Nuvel LV2, holding a correction restored from a saved
// state, against LSP's "Parametric Equalizer x32 Stereo" set to the same filtering work
// (29 bells at the same third-octave centres, Q 3, non-zero gains). Both are loaded through
// JUCE's own plug-in hosting and time the same 60 s of stereo 48 kHz noise at blocks of 32
// and 256 samples, in place, with no copy around the calls. Each measurement is repeated and
// the fastest pass kept; the two plug-ins alternate so that both see the same machine.
//
//     comparaison_lsp [passes]

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <time.h>

namespace
{
constexpr double frequence = 48000.0;
constexpr int trames = 60 * 48000;
const char* const uriLsp = "http://lsp-plug.in/plugins/lv2/para_equalizer_x32_stereo";

std::unique_ptr<juce::AudioPluginInstance> charger (const juce::String& dossier, const juce::String& uri, int bloc)
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (dossier), false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);
    if (types.isEmpty())
    {
        std::fprintf (stderr, "comparaison_lsp: %s not found in %s\n", uri.toRawUTF8(), dossier.toRawUTF8());
        return nullptr;
    }
    juce::String erreur;
    auto instance = format.createInstanceFromDescription (*types[0], frequence, bloc, erreur);
    if (instance == nullptr)
    {
        std::fprintf (stderr, "comparaison_lsp: cannot load %s: %s\n", uri.toRawUTF8(), erreur.toRawUTF8());
        return nullptr;
    }
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (juce::AudioChannelSet::stereo());
    disposition.outputBuses.add (juce::AudioChannelSet::stereo());
    instance->setBusesLayout (disposition);
    instance->setRateAndBufferSizeDetails (frequence, bloc);
    instance->prepareToPlay (frequence, bloc);
    return instance;
}

juce::AudioProcessorParameter* parametre (juce::AudioPluginInstance& instance, const juce::String& id)
{
    for (auto* p : instance.getParameters())
        if (auto* h = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (h->getParameterID() == id || h->getParameterID().endsWith (":" + id))
                return p;
    return nullptr;
}

/** Sets a hosted parameter from its text: a plain number, or an enumeration's label. */
bool regler (juce::AudioPluginInstance& instance, const juce::String& id, const juce::String& texte)
{
    auto* p = parametre (instance, id);
    if (p == nullptr)
    {
        std::fprintf (stderr, "comparaison_lsp: no parameter %s\n", id.toRawUTF8());
        return false;
    }
    p->setValueNotifyingHost (p->getValueForText (texte));
    return true;
}

/** LSP's equaliser with 29 bells at the band centres, Q 3, gains alternating ±1 to ±2.5 dB. */
bool reglerLsp (juce::AudioPluginInstance& lsp)
{
    bool ok = regler (lsp, "mode", "IIR");
    for (int i = 0; i < 32; ++i)
    {
        const auto n = juce::String (i);
        if (i >= 29)
        {
            ok = regler (lsp, "ft_" + n, "Off") && ok;
            continue;
        }
        const double centre = 1000.0 * std::pow (2.0, (i - 16) / 3.0);
        const double db = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.25 * (i % 7));
        ok = regler (lsp, "ft_" + n, "Bell") && ok;
        ok = regler (lsp, "fm_" + n, "RLC (BT)") && ok;
        ok = regler (lsp, "f_" + n, juce::String (centre, 3)) && ok;
        ok = regler (lsp, "g_" + n, juce::String (std::pow (10.0, db / 20.0), 6)) && ok;
        ok = regler (lsp, "q_" + n, "3") && ok;
    }
    return ok;
}

void bruit (juce::AudioBuffer<float>& b)
{
    std::uint32_t graine = 1;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int j = 0; j < b.getNumSamples(); ++j)
        {
            graine = graine * 1664525u + 1013904223u;
            b.setSample (c, j, 0.25f * ((float) (graine >> 8) / 16777216.0f - 0.5f));
        }
}

/** Processor time of the calling thread, in ns: unlike the wall clock, it does not count
    the time other processes hold the core. */
double tempsDuFil()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
}

struct Mesure
{
    double mur = 1e30, fil = 1e30; // ns per stereo frame: wall clock, processing thread

    void garder (const Mesure& m)
    {
        mur = juce::jmin (mur, m.mur);
        fil = juce::jmin (fil, m.fil);
    }
};

/** Runs the whole buffer through the instance in place. */
Mesure traiter (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int bloc)
{
    juce::MidiBuffer midi;
    const auto debut = std::chrono::steady_clock::now();
    const double debutFil = tempsDuFil();
    for (int j = 0; j < signal.getNumSamples(); j += bloc)
    {
        float* canaux[2] = { signal.getWritePointer (0, j), signal.getWritePointer (1, j) };
        juce::AudioBuffer<float> vue (canaux, 2, juce::jmin (bloc, signal.getNumSamples() - j));
        instance.processBlock (vue, midi);
    }
    const std::chrono::duration<double, std::nano> duree = std::chrono::steady_clock::now() - debut;
    Mesure m;
    m.mur = duree.count() / signal.getNumSamples();
    m.fil = (tempsDuFil() - debutFil) / signal.getNumSamples();
    return m;
}

/** Largest difference between two buffers, to show that a plug-in really filters. */
float ecart (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float pire = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < a.getNumSamples(); ++j)
            pire = juce::jmax (pire, std::abs (a.getSample (c, j) - b.getSample (c, j)));
    return pire;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int passes = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 3;

    juce::AudioBuffer<float> original (2, trames), signal (2, trames);
    bruit (original);

    juce::MemoryBlock etat;
    if (! juce::File (NUVEL_ETAT).loadFileAsData (etat))
    {
        std::fprintf (stderr, "comparaison_lsp: cannot read %s\n", NUVEL_ETAT);
        return 1;
    }

    std::printf ("ns per stereo frame, 60 s stereo 48 kHz, fastest of %d passes\n", passes);
    std::printf ("%6s %29s %29s\n", "", "processing thread's time", "wall clock");
    std::printf ("%6s %10s %10s %7s %10s %10s %7s\n", "bloc", "Nuvel", "LSP x32", "ratio", "Nuvel", "LSP x32", "ratio");
    for (int bloc : { 32, 256 })
    {
        auto nuvel = charger (juce::File (NUVEL_LV2).getParentDirectory().getFullPathName(), NUVEL_LV2_URI, bloc);
        auto lsp = charger ("/usr/lib/lv2", uriLsp, bloc);
        if (nuvel == nullptr || lsp == nullptr || ! reglerLsp (*lsp))
            return 1;

        // The restored profile is redesigned by the worker and faded in within 0.12 s.
        nuvel->setStateInformation (etat.getData(), (int) etat.getSize());
        for (int essai = 0; essai < 200; ++essai)
        {
            signal.makeCopyOf (original);
            juce::AudioBuffer<float> court (signal.getArrayOfWritePointers(), 2, 48000);
            traiter (*nuvel, court, bloc);
            if (ecart (court, juce::AudioBuffer<float> (original.getArrayOfWritePointers(), 2, 48000)) > 1e-3f)
                break;
            juce::Thread::sleep (20);
        }

        Mesure meilleurNuvel, meilleurLsp;
        float ecartNuvel = 0, ecartLsp = 0;
        for (int passe = 0; passe < passes; ++passe)
        {
            signal.makeCopyOf (original);
            meilleurNuvel.garder (traiter (*nuvel, signal, bloc));
            ecartNuvel = ecart (signal, original);
            signal.makeCopyOf (original);
            meilleurLsp.garder (traiter (*lsp, signal, bloc));
            ecartLsp = ecart (signal, original);
        }
        std::printf ("%6d %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f   (largest change: Nuvel %.3f, LSP %.3f)\n", bloc,
                     meilleurNuvel.fil, meilleurLsp.fil, meilleurNuvel.fil / meilleurLsp.fil,
                     meilleurNuvel.mur, meilleurLsp.mur, meilleurNuvel.mur / meilleurLsp.mur, ecartNuvel, ecartLsp);
        if (ecartNuvel < 1e-3f)
            std::printf ("       warning: Nuvel left the signal unchanged; no correction in force\n");
    }
    return 0;
}
