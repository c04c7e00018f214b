#pragma once

#include "Anneaux.h"
#include "Consignes.h"
#include "Enregistrements.h"
#include "Instantane.h"
#include "RendezVous.h"
#include "TempsReel.h"
#include "Transmission.h"
#include "Travailleur.h"
#include "ValeursPartagees.h"

#include <atomic>
#include <string>
#include <thread>

namespace matcheq
{
/** The analysis and correction engine, as the processor, the editor and the tools see it.

    Three threads meet here, each through the parts it owns:
    - the host's audio thread: `traiter` (`traiterHorsTempsReel` when the host renders
      offline; and, while audio is stopped, `preparer` and `reinitialiserFiltres`), which write
      the capture rings (`AnneauxCapture`) and run the real-time equaliser (`EgaliseurTempsReel`);
    - the worker thread, started by the constructor, which loops on the state machine
      (`Travailleur`): it listens, recognises, designs and publishes;
    - the host's other threads and the editor, which name the track, restore or save a profile,
      ask for a re-listen and copy the snapshot (`ValeursPartagees`, `Consignes`).
    The correction goes from the worker to the audio thread through `TransmissionGains`; the
    offline path and idle waits meet the worker in `RendezVousHorsLigne`. */
class Moteur
{
public:
    /** Builds the engine for 48 kHz with no correction in force and starts the worker thread.
        @throws std::system_error when the thread cannot be started. */
    Moteur();

    /** Stops the worker and joins it. */
    ~Moteur();

    Moteur (const Moteur&) = delete;
    Moteur& operator= (const Moteur&) = delete;

    //==========================================================================================
    // Audio thread

    /** Processes one block in place: capture, hand-off, bells, compensation.
        Never locks, allocates or waits. */
    void traiter (float* const* canaux, int nbCanaux, int nbEchantillons, float amount, bool bypass) noexcept;

    /** The same block for a host that renders offline, where the output must depend on the
        input alone, never on how fast the threads run. It waits for the worker wherever the
        result depends on it: whatever the worker has pending (a new sample rate, a restored
        profile, a re-listen, a parameter change) is done before the block is captured; each
        piece of the block goes into a ring the worker has drained; and the block is processed
        only once the worker has taken it, so the block where a listen ends already carries the
        correction it published. Locks and waits: never for a host playing in real time.
        Without a worker thread (tests) it runs the worker's step itself. Should waiting fail,
        the rest of the block is processed as in real time, every frame captured once. */
    void traiterHorsTempsReel (float* const* canaux, int nbCanaux, int nbEchantillons, float amount, bool bypass) noexcept;

    /** Prepares the real-time path for a sample rate, and asks the worker to work at it
        (host thread, audio stopped). */
    void preparer (double frequenceEchantillonnage) noexcept;

    /** Clears the memories of every bell of both channels. */
    void reinitialiserFiltres() noexcept;

    //==========================================================================================
    // Host and editor threads (never the audio thread)

    /** Names the track the engine is on (recognition reads it; the snapshot shows it). */
    void nommerPiste (std::string nom);

    /** Hands a profile restored from a saved state to the worker, which takes it over on its
        next step; until then it is the profile in force. */
    void restaurer (const Appris& profil);

    /** Matches the track to `reference` (learned by `ApprentissageReference`), or, with a
        reference not `presente`, goes back to the noise target in force: the worker designs the
        correction anew on its next step, and the profile in force holds the choice at once. */
    void choisirReference (const Reference& reference);

    /** The learned profile in force, the one a save writes: a restored profile the worker has
        not taken over yet, else the one the snapshot shows. */
    [[nodiscard]] Appris profilEnVigueur() const;

    /** A copy of the worker's last snapshot; `generation` receives the hand-off's generation,
        read before the copy (it moves whenever a new correction is published). */
    [[nodiscard]] Instantane copierInstantane (int& generation) const;
    [[nodiscard]] Instantane copierInstantane() const;

    /** Display values of the audio path, as of its last chunk: cross-fade progress (0–1),
        amount times the bypass ramp, loudness compensation (dB). Any thread. */
    [[nodiscard]] float fondu() const noexcept { return egaliseur.fondu(); }
    [[nodiscard]] float facteur() const noexcept { return egaliseur.facteur(); }
    [[nodiscard]] float compensation() const noexcept { return egaliseur.compensation(); }

    /** True while the engine listens (captures the input). Any thread. */
    [[nodiscard]] bool enEcoute() const noexcept { return anneaux.enEcoute(); }

    /** Asks the worker for a new listen; the profile in force stays until it ends. */
    void demanderReecoute() noexcept { consignes.demanderReecoute(); }

    /** Points the worker at the host's raw values of the family, target and slope parameters.
        The worker reads them until the destructor has joined it, so they must outlive the
        engine: the owner declares them before the engine (null: the parameter's default). */
    void poserSources (std::atomic<float>* famille, std::atomic<float>* cible, std::atomic<float>* pente) noexcept
    {
        consignes.poserSources (famille, cible, pente);
    }

    /** For offline callers: waits until the worker has done one whole step begun after this
        call, so that everything asked of it before (a sample rate, a restored profile, a
        parameter change, audio captured offline) is done and its snapshot published. Without a
        worker thread, runs that step. False when `secondes` pass first, or when that step,
        run here, was cut short. */
    bool attendreRepos (double secondes);

private:
    /** Tests and benchmarks reach the parts through it (tests/commun/AccesMoteur.h), and build
        there the engine without its worker thread, whose steps they run themselves. */
    friend class AccesMoteur;

    explicit Moteur (bool demarrerTravailleur);

    /** Asks the worker for one whole step and waits until it is over (offline only). */
    void attendreTravailleur();
    void boucleTravailleur();

    AnneauxCapture anneaux;
    TransmissionGains transmission;
    EgaliseurTempsReel egaliseur;
    ValeursPartagees partage;
    Consignes consignes;
    RendezVousHorsLigne rendezVous;
    Travailleur travail { anneaux, transmission, partage, consignes };

    std::thread filTravailleur;
};
} // namespace matcheq
