#include "matcheq/Moteur.h"
#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using matcheq::AccesMoteur;

// The real-time path on stereo 48 kHz audio with all 29 bells at non-zero gains, in steady
// state (the correction in force) and during a cross-fade (every bell's coefficients glide
// in every chunk). Reported as ns per stereo frame.

namespace
{
constexpr int trames = 48000; // one second of audio per iteration

struct Banc
{
    std::unique_ptr<matcheq::Moteur> moteur = matcheq::AccesMoteur::nouveauSansTravailleur();
    std::vector<float> gauche, droite;

    Banc (bool fondu, matcheq::NoyauCloches noyau)
    {
        AccesMoteur::choisirNoyau (AccesMoteur::egaliseur (*moteur), noyau);
        moteur->preparer (48000.0);
        AccesMoteur::anneaux (*moteur).ecouter (false);
        float gains[matcheq::nbCloches], compensation[matcheq::nbCompensations];
        for (int i = 0; i < matcheq::nbCloches; ++i)
            gains[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (1.0f + 0.25f * (float) (i % 7));
        for (int e = 0; e < matcheq::nbCompensations; ++e)
            compensation[e] = -0.05f * (float) e;
        // A fade far longer than the run keeps every chunk gliding.
        AccesMoteur::transmission (*moteur).publier (gains, compensation, fondu ? 1.0e6f : 0.0f, matcheq::nbCloches);

        kit::Alea alea (1);
        gauche.resize (trames);
        droite.resize (trames);
        for (int j = 0; j < trames; ++j)
        {
            gauche[(size_t) j] = alea.blancf();
            droite[(size_t) j] = alea.blancf();
        }
        passe (256); // the correction is taken and the first glide is over
    }

    void passe (int bloc)
    {
        for (int debut = 0; debut < trames; debut += bloc)
        {
            float* canaux[2] = { gauche.data() + debut, droite.data() + debut };
            moteur->traiter (canaux, 2, std::min (bloc, trames - debut), 1.0f, false);
        }
    }
};

/** The kernels to compare: the one the engine picks, then each available one. */
matcheq::NoyauCloches noyau (int n)
{
    switch (n)
    {
        case 1: return matcheq::noyauDeBase();
        case 2: return matcheq::noyauAvx2();
        case 4: return matcheq::noyauAvx512();
        default: return matcheq::noyauLePlusRapide();
    }
}

void mesurer (benchmark::State& etat, bool fondu)
{
    const int bloc = (int) etat.range (0);
    const auto choisi = noyau ((int) etat.range (1));
    if (choisi == nullptr)
    {
        etat.SkipWithError ("kernel not available on this processor");
        return;
    }
    Banc banc (fondu, choisi);
    for (auto _ : etat)
    {
        banc.passe (bloc);
        benchmark::DoNotOptimize (banc.gauche.data());
        benchmark::ClobberMemory();
    }
    // Inverted rate of frames counted in billions: nanoseconds per frame.
    etat.counters["ns/trame"] = benchmark::Counter ((double) trames * (double) etat.iterations() * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Stable (benchmark::State& etat) { mesurer (etat, false); }
void BM_Fondu (benchmark::State& etat) { mesurer (etat, true); }
} // namespace

// Arguments: block size, kernel (0 the engine's choice, 1 baseline, 2 AVX2, 4 AVX-512).
BENCHMARK (BM_Stable)->ArgsProduct ({ { 32, 64, 256, 1024 }, { 0, 1, 2, 4 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Fondu)->ArgsProduct ({ { 32, 256 }, { 0, 1, 2, 4 } })->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
