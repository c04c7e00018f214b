#include "plugin/PluginProcessor.h"
#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/Signaux.h"

#include <benchmark/benchmark.h>

#include <memory>

// The processor's block path (processBlock → traiterBloc → Moteur::traiter) on stereo 48 kHz
// audio with a correction in force, against the engine's `traiter` alone on the same audio:
// what the path adds per stereo frame.

namespace
{
constexpr int trames = 48000;

struct Banc
{
    // Declared first so that JUCE is initialised before the processor is built and shut down only
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<MatchProcessor> processeur = std::make_unique<MatchProcessor>();
    juce::AudioBuffer<float> signal { 2, trames };

    Banc()
    {
        processeur->prepareToPlay (48000.0, 4096);
        matcheq::AccesMoteur::anneaux (AccesProcesseur::moteur (*processeur)).ecouter (false);
        float gains[matcheq::nbCloches], compensation[matcheq::nbCompensations];
        for (int i = 0; i < matcheq::nbCloches; ++i)
            gains[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + 0.25f * (float) (i % 7));
        for (int e = 0; e < matcheq::nbCompensations; ++e)
            compensation[e] = -0.05f * (float) e;
        matcheq::AccesMoteur::transmission (AccesProcesseur::moteur (*processeur)).publier (gains, compensation, 0.0f, matcheq::nbCloches);
        kit::Alea alea (1);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < trames; ++j)
                signal.setSample (c, j, alea.blancf());
    }
};

void mesurer (benchmark::State& etat, bool chemin)
{
    static Banc banc;
    const int bloc = (int) etat.range (0);
    juce::MidiBuffer midi;
    for (auto _ : etat)
    {
        for (int j = 0; j < trames; j += bloc)
        {
            float* canaux[2] = { banc.signal.getWritePointer (0, j), banc.signal.getWritePointer (1, j) };
            const int n = std::min (bloc, trames - j);
            if (chemin)
            {
                juce::AudioBuffer<float> vue (canaux, 2, n);
                banc.processeur->processBlock (vue, midi);
            }
            else
                AccesProcesseur::moteur (*banc.processeur).traiter (canaux, 2, n, 0.5f, false);
        }
        benchmark::ClobberMemory();
    }
    etat.counters["ns/trame"] = benchmark::Counter ((double) trames * (double) etat.iterations() * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Chemin (benchmark::State& etat) { mesurer (etat, true); }
void BM_Moteur (benchmark::State& etat) { mesurer (etat, false); }
} // namespace

BENCHMARK (BM_Moteur)->Arg (32)->Arg (256)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Chemin)->Arg (32)->Arg (256)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
