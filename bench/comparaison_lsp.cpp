// Whole-plug-in comparison: the built Nuvel LV2, holding a correction restored from a saved
// state, against LSP's "Parametric Equalizer x32 Stereo" set to the same filtering work
// (29 bells at the same third-octave centres, Q 3, non-zero gains). Both are loaded through
// JUCE's own plug-in hosting and time the same 60 s of stereo 48 kHz noise at blocks of 32,
// 64, 256 and 1024 samples, in place, with no copy around the calls, on a processing thread
// while the main thread runs JUCE's message loop, as in a host. Each measurement is repeated,
// the plug-ins alternating so that all see the same machine, and taking turns at each place
// in a pass; the fastest pass and the median pass are reported, on three clocks: the
// processing thread's processor time, the whole process's processor time (every thread of the
// process, the plug-ins' own, the framework's and the message loop, during the pass), and the
// wall clock.
//
//     comparaison_lsp [passes [folder of another Nuvel.lv2]]
//
// The kernel Nuvel runs is printed with the processor's model: the widest the processor has,
// unless this build tree was configured with a cap (-DNUVEL_NOYAU=avx2 or base, NoyauCloches.h),
// which is how a machine with AVX-512 times the AVX2 kernel. With a second folder, that build
// of Nuvel is timed too, in the same passes (an earlier build, say): ratios measured in one run
// are the ones to compare.

#include "matcheq/NoyauCloches.h"
#include "commun/Signaux.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <memory>
#include <thread>
#include <vector>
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
    kit::Alea alea (1);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int j = 0; j < b.getNumSamples(); ++j)
            b.setSample (c, j, 0.25f * alea.blancf());
}

/** Processor time of a clock (the calling thread's or the whole process's), in ns: unlike
    the wall clock, it does not count the time other processes hold the cores. */
double tempsProcesseur (clockid_t horloge)
{
    timespec t {};
    clock_gettime (horloge, &t);
    return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
}

struct Mesure
{
    double mur = 0, fil = 0, processus = 0; // ns per stereo frame: wall clock, processing thread, process
};

/** Fastest and median of a series of measurements, each clock on its own. */
struct Serie
{
    std::vector<double> murs, fils, processus;

    void ajouter (const Mesure& m)
    {
        murs.push_back (m.mur);
        fils.push_back (m.fil);
        processus.push_back (m.processus);
    }
    static double minimum (std::vector<double> v) { return *std::min_element (v.begin(), v.end()); }
    static double mediane (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
};

/** Runs the whole buffer through the instance in place. */
Mesure traiter (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int bloc)
{
    juce::MidiBuffer midi;
    const auto debut = std::chrono::steady_clock::now();
    const double debutFil = tempsProcesseur (CLOCK_THREAD_CPUTIME_ID);
    const double debutProcessus = tempsProcesseur (CLOCK_PROCESS_CPUTIME_ID);
    for (int j = 0; j < signal.getNumSamples(); j += bloc)
    {
        float* canaux[2] = { signal.getWritePointer (0, j), signal.getWritePointer (1, j) };
        juce::AudioBuffer<float> vue (canaux, 2, juce::jmin (bloc, signal.getNumSamples() - j));
        instance.processBlock (vue, midi);
    }
    const std::chrono::duration<double, std::nano> duree = std::chrono::steady_clock::now() - debut;
    Mesure m;
    m.mur = duree.count() / signal.getNumSamples();
    m.fil = (tempsProcesseur (CLOCK_THREAD_CPUTIME_ID) - debutFil) / signal.getNumSamples();
    m.processus = (tempsProcesseur (CLOCK_PROCESS_CPUTIME_ID) - debutProcessus) / signal.getNumSamples();
    return m;
}

/** `traiter` on a thread of its own, while this thread runs JUCE's message loop as a host's
    message thread does. JUCE's hosting passes what a plug-in sends out after each block (the
    LV2 wrapper of JUCE sends the bypass parameter's value every block) to a buffer that its
    message loop empties sixty times a second: with no loop running, that buffer only grows,
    and its reallocations and fresh pages fell on the processing thread, in some passes and
    not others. */
Mesure passeMesuree (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal, int bloc)
{
    Mesure m;
    std::atomic<bool> fini { false };
    std::thread traitement ([&] {
        m = traiter (instance, signal, bloc);
        fini = true;
    });
    while (! fini)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    traitement.join();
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

/** Loads a Nuvel bundle with its saved correction and waits until the correction is in force. */
std::unique_ptr<juce::AudioPluginInstance> chargerNuvel (const juce::String& dossier, int bloc, const juce::MemoryBlock& etat,
                                                         const juce::AudioBuffer<float>& original, juce::AudioBuffer<float>& signal)
{
    auto nuvel = charger (dossier, NUVEL_LV2_URI, bloc);
    if (nuvel == nullptr)
        return nullptr;
    // The restored profile is redesigned by the worker and faded in within 0.12 s.
    nuvel->setStateInformation (etat.getData(), (int) etat.getSize());
    for (int essai = 0; essai < 200; ++essai)
    {
        signal.makeCopyOf (original);
        juce::AudioBuffer<float> court (signal.getArrayOfWritePointers(), 2, 48000);
        traiter (*nuvel, court, bloc);
        juce::AudioBuffer<float> debut (const_cast<float* const*> (original.getArrayOfReadPointers()), 2, 48000);
        if (ecart (court, debut) > 1e-3f)
            break;
        juce::Thread::sleep (20);
    }
    return nuvel;
}
/** The processor's model and whether it has the instructions the kernels need. */
std::string processeur()
{
    std::ifstream info ("/proc/cpuinfo");
    std::string ligne, modele = "?", drapeaux;
    while (std::getline (info, ligne))
    {
        const auto valeur = [&] { return ligne.substr (ligne.find (':') + 2); };
        if (modele == "?" && ligne.rfind ("model name", 0) == 0)
            modele = valeur();
        else if (drapeaux.empty() && ligne.rfind ("flags", 0) == 0)
            drapeaux = " " + valeur() + " ";
    }
    for (const char* d : { "avx2", "fma", "avx512f" })
        modele += std::string (", ") + d + (drapeaux.find (std::string (" ") + d + " ") != std::string::npos ? " yes" : " no");
    return modele;
}

void imprimer (const char* horloge, const std::vector<double>& v, const std::vector<double>& lsp)
{
    std::printf (" %s %6.1f / %6.1f (%4.2f / %4.2f)", horloge, Serie::minimum (v), Serie::mediane (v),
                 Serie::minimum (v) / Serie::minimum (lsp), Serie::mediane (v) / Serie::mediane (lsp));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int passes = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 5;
    const juce::String autre = argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).getFullPathName() : juce::String();

    juce::AudioBuffer<float> original (2, trames), signal (2, trames);
    bruit (original);

    juce::MemoryBlock etat;
    if (! juce::File (NUVEL_ETAT).loadFileAsData (etat))
    {
        std::fprintf (stderr, "comparaison_lsp: cannot read %s\n", NUVEL_ETAT);
        return 1;
    }

    std::printf ("processor: %s\n", processeur().c_str());
    std::printf ("Nuvel's kernel (this build tree's): %s\n", matcheq::nomNoyau (matcheq::noyauLePlusRapide()));
    std::printf ("ns per stereo frame, 60 s stereo 48 kHz, %d passes: fastest / median (ratio to LSP: fastest / median)\n", passes);
    std::printf ("thread: the processing thread's processor time; process: every thread of the process; wall: wall clock\n");
    if (autre.isNotEmpty())
        std::printf ("\"other\": the Nuvel bundle in %s\n", autre.toRawUTF8());
    for (int bloc : { 32, 64, 256, 1024 })
    {
        struct Candidat
        {
            const char* nom;
            std::unique_ptr<juce::AudioPluginInstance> instance;
            Serie serie;
            float ecart = 0;
        };
        std::vector<Candidat> candidats;
        candidats.push_back ({ "LSP x32", charger ("/usr/lib/lv2", uriLsp, bloc), {}, 0 });
        if (candidats[0].instance == nullptr || ! reglerLsp (*candidats[0].instance))
            return 1;
        candidats.push_back ({ "Nuvel", chargerNuvel (juce::File (NUVEL_LV2).getParentDirectory().getFullPathName(), bloc, etat, original, signal), {}, 0 });
        if (autre.isNotEmpty())
            candidats.push_back ({ "other", chargerNuvel (autre, bloc, etat, original, signal), {}, 0 });
        for (const auto& c : candidats)
            if (c.instance == nullptr)
                return 1;

        // Each pass starts with the next candidate, so that the candidates take turns at every
        // place.
        for (int passe = 0; passe < passes; ++passe)
            for (size_t rang = 0; rang < candidats.size(); ++rang)
            {
                auto& c = candidats[(rang + (size_t) passe) % candidats.size()];
                signal.makeCopyOf (original);
                c.serie.ajouter (passeMesuree (*c.instance, signal, bloc));
                c.ecart = ecart (signal, original);
            }

        const auto& lsp = candidats[0].serie;
        for (const auto& c : candidats)
        {
            const auto& s = c.serie;
            std::printf ("%5d %-8s", bloc, c.nom);
            imprimer ("thread", s.fils, lsp.fils);
            imprimer ("process", s.processus, lsp.processus);
            imprimer ("wall", s.murs, lsp.murs);
            std::printf ("  change %.3f\n", c.ecart);
            if (c.ecart < 1e-3f)
                std::printf ("       warning: %s left the signal unchanged; no correction in force\n", c.nom);
        }
    }
    return 0;
}
