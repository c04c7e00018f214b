// Cost of the listening worker per second of captured stereo 48 kHz audio (analysis only),
// against the real-time path processing the same second as the reference in the same run.
// The counter "fraction_temps_reel" is the CPU time per second of audio: 0.01 is 1 % of a core.
// Also: a five-minute recording learned as a reference.

#include "matcheq/Moteur.h"
#include "matcheq/Reference.h"
#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace matcheq;

namespace
{
constexpr int frequence = 48000;

/** Two different noises with a tone, so that every part of the analysis has work to do. */
void remplir (std::vector<float>& gauche, std::vector<float>& droite)
{
    kit::Alea alea (99);
    for (size_t i = 0; i < gauche.size(); ++i)
    {
        const auto ton = (float) kit::sinus (220.0, 0.3, frequence, (double) i);
        gauche[i] = 0.3f * alea.blancf() + ton;
        droite[i] = 0.3f * alea.blancf() + ton;
    }
}

void compterTempsReel (benchmark::State& etat)
{
    etat.counters["fraction_temps_reel"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate
                                                                        | benchmark::Counter::kInvert);
}

/** Reference: one second of stereo audio through the real-time path (29 bells, compensation,
    capture), in 512-sample blocks. */
void BM_Reference_TempsReelUneSeconde (benchmark::State& etat)
{
    Moteur m = AccesMoteur::sansTravailleur();
    m.preparer (frequence);
    Appris profil;
    profil.appris = true;
    for (int i = 0; i < nbPoints; ++i)
        profil.spectre[(size_t) i] = (float) (-30.0 - 2.0 * std::log2 (frequencePoint (i) / 1000.0));
    AccesMoteur::poserProfil (AccesMoteur::travailleur (m), profil, frequence);
    AccesMoteur::calculerEtPublier (AccesMoteur::travailleur (m), 0.0);

    std::vector<float> gauche (frequence), droite (frequence);
    remplir (gauche, droite);
    std::vector<float> g (512), d (512);
    for (auto _ : etat)
    {
        for (int debut = 0; debut + 512 <= frequence; debut += 512)
        {
            std::copy (gauche.begin() + debut, gauche.begin() + debut + 512, g.begin());
            std::copy (droite.begin() + debut, droite.begin() + debut + 512, d.begin());
            float* canaux[2] = { g.data(), d.data() };
            m.traiter (canaux, 2, 512, 1.0f, false);
            benchmark::DoNotOptimize (g.data());
        }
        // Keep the capture rings from filling: the worker would drain them.
        AccesMoteur::anneaux (m).abandonner();
    }
    compterTempsReel (etat);
}
BENCHMARK (BM_Reference_TempsReelUneSeconde)->Unit (benchmark::kMillisecond);

/** One second of captured audio analysed by the worker, in steps of 15 ms as the thread
    takes them: level blocks, attacks, width, about 11.7 FFT frames, quarter-second checks
    and their snapshots (and the copy of each step into the rings, a small part of it). The
    listen is restarted, untimed, before it could end. */
void BM_EcouteUneSeconde (benchmark::State& etat)
{
    Moteur m = AccesMoteur::sansTravailleur();
    std::vector<float> gauche (frequence), droite (frequence);
    remplir (gauche, droite); // played again every second
    AccesMoteur::consignes (m).poserFrequence (frequence);
    AccesMoteur::travailleur (m).travailler();

    const std::uint64_t pasTravail = frequence * 15 / 1000;
    for (auto _ : etat)
    {
        for (std::uint64_t fait = 0; fait < (std::uint64_t) frequence; fait += pasTravail)
        {
            const auto n = std::min (pasTravail, (std::uint64_t) frequence - fait);
            AccesMoteur::anneaux (m).ecrire (gauche.data() + fait, droite.data() + fait, (int) n);
            AccesMoteur::travailleur (m).travailler();
        }
        if (AccesMoteur::tramesAnalysees (AccesMoteur::analyseEnCours (AccesMoteur::travailleur (m))) > 150) // about 13 s of sound: start over before the listen ends
        {
            etat.PauseTiming();
            m.demanderReecoute();
            AccesMoteur::travailleur (m).travailler();
            etat.ResumeTiming();
        }
        if (! m.enEcoute())
            etat.SkipWithError ("the listen ended during the benchmark");
    }
    compterTempsReel (etat);
}
BENCHMARK (BM_EcouteUneSeconde)->Unit (benchmark::kMillisecond);

/** A five-minute stereo recording learned as a reference, whole, in the slices a reader hands
    over (as the editor's background thread and `nuvel` do); "fraction_temps_reel" is then the
    time per second of the recording. */
void BM_ReferenceCinqMinutes (benchmark::State& etat)
{
    constexpr int secondes = 300;
    std::vector<float> gauche (frequence), droite (frequence);
    remplir (gauche, droite); // one second, taken again and again
    const float* canaux[2] = { gauche.data(), droite.data() };
    for (auto _ : etat)
    {
        ApprentissageReference apprentissage;
        apprentissage.preparer (frequence);
        for (int s = 0; s < secondes; ++s)
            apprentissage.ajouter (canaux, 2, frequence);
        const ReferenceApprise r = apprentissage.terminer ("cinq minutes");
        if (! r.acceptee)
            etat.SkipWithError (r.raison.c_str());
        benchmark::DoNotOptimize (r.reference.spectre.data());
    }
    etat.counters["fraction_temps_reel"] = benchmark::Counter (secondes, benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ReferenceCinqMinutes)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
