// Cost of one correction design on the worker thread, against one audio block of the
// real-time path as the reference measured in the same run.

#include "matcheq/Conception.h"
#include "matcheq/Durees.h"
#include "matcheq/Moteur.h"
#include "commun/AccesMoteur.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace matcheq;

namespace
{
/** A learned profile with some shape to correct: a tilt, a resonance and a dip. */
Appris profilTypique()
{
    Appris a;
    a.appris = true;
    for (int i = 0; i < nbPoints; ++i)
    {
        const double x = std::log2 (frequencePoint (i) / 1000.0);
        a.spectre[(size_t) i] = (float) (-30.0 - 1.5 * x + 8.0 * std::exp (-0.5 * std::pow ((x + 2.5) / 0.4, 2.0))
                                         - 6.0 * std::exp (-0.5 * std::pow ((x - 1.5) / 0.3, 2.0)));
        a.bruit[(size_t) i] = -90.0f;
    }
    a.aBruit = true;
    a.famille = familles::mix;
    return a;
}

/** Reference: one 512-sample stereo block through 29 active bells with compensation. */
void BM_Reference_BlocTempsReel512 (benchmark::State& etat)
{
    Moteur m = AccesMoteur::sansTravailleur();
    m.preparer (48000.0);
    AccesMoteur::anneaux (m).ecouter (false);
    AccesMoteur::poserProfil (AccesMoteur::travailleur (m), profilTypique(), 48000.0);
    AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), 0.0);
    std::vector<float> gauche (512, 0.1f), droite (512, -0.1f);
    float* canaux[2] = { gauche.data(), droite.data() };
    for (auto _ : etat)
    {
        m.traiter (canaux, 2, 512, 1.0f, false);
        benchmark::DoNotOptimize (gauche.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_Reference_BlocTempsReel512);

/** A new design: curve, bell fit, compensation table and publication (48 kHz, 29 bands). */
void BM_CalculerEtPublier (benchmark::State& etat)
{
    Moteur m = AccesMoteur::sansTravailleur();
    const Appris profil = profilTypique(); // no frozen curve
    for (auto _ : etat)
    {
        AccesMoteur::poserProfil (AccesMoteur::travailleur (m), profil, 48000.0);
        AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), durees::fonduEcoute);
        benchmark::DoNotOptimize (AccesMoteur::clochesConcues (AccesMoteur::travailleur (m)).gains.data());
    }
}
BENCHMARK (BM_CalculerEtPublier)->Unit (benchmark::kMillisecond);

/** The same with a frozen curve (restore, new sample rate). */
void BM_CalculerEtPublierFigee (benchmark::State& etat)
{
    Moteur m = AccesMoteur::sansTravailleur();
    AccesMoteur::poserProfil (AccesMoteur::travailleur (m), profilTypique(), 48000.0);
    AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), durees::fonduEcoute);
    for (auto _ : etat)
    {
        AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), durees::fonduRestauration);
        benchmark::DoNotOptimize (AccesMoteur::clochesConcues (AccesMoteur::travailleur (m)).gains.data());
    }
}
BENCHMARK (BM_CalculerEtPublierFigee)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
