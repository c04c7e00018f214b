#pragma once

#include "Cloche.h"
#include "Enregistrements.h"
#include "Instantane.h"
#include "NoyauCloches.h"

#include <atomic>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace matcheq
{
/** The analysis and correction engine.

    Three threads meet here. The host's audio thread calls `traiter` (`traiterHorsTempsReel`
    when the host renders offline; and, while audio is stopped, `preparer` and
    `reinitialiserFiltres`). The worker thread, started by the constructor, loops on
    `travailler`, which listens, recognises, designs and publishes.
    The editor copies `instantane` under `verrou` and reads a few atomics.

    Members are grouped by the thread that owns them; the comment on each group says who
    may touch it. They are public because the processor, the editor and the tests reach
    them directly, as the single source of each value. */
class Moteur
{
public:
    /** Frames per capture ring (about 2.7 s at 48 kHz). */
    static constexpr int tailleAnneau = 1 << 17;

    /** Builds the engine for 48 kHz with no correction in force, allocates the capture
        rings and, unless told otherwise, starts the worker thread.
        @throws std::system_error when the thread cannot be started. */
    explicit Moteur (bool demarrerTravailleur = true);

    /** Stops the worker through `arret` and joins it. */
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
        Without a worker thread (tests) it runs the worker's step itself. */
    void traiterHorsTempsReel (float* const* canaux, int nbCanaux, int nbEchantillons, float amount, bool bypass);

    /** Prepares the real-time path for a sample rate (host thread, audio stopped). */
    void preparer (double frequenceEchantillonnage) noexcept;

    /** Clears the memories of every bell of both channels. */
    void reinitialiserFiltres() noexcept;

    //==========================================================================================
    // Worker thread

    /** One step of the worker; true when it did any work. */
    bool travailler();

    /** Designs the correction from `appris`, freezes it and publishes it with a cross-fade. */
    void calculerEtPublier (double dureeFondu);

    /** Rebuilds the editor's snapshot and copies it into `instantane` under `verrou`. */
    void publierInstantane (bool direct);

    /** Writer's side of the hand-off to the audio thread (one writer only). */
    void publierGains (const float* gains, const float* compensation, float dureeFondu, int nbBandes) noexcept;

    //==========================================================================================
    // Shared between threads

    std::atomic<bool> arret { false };
    std::atomic<bool> demandeReecoute { false };
    std::atomic<std::atomic<float>*> valeurFamille { nullptr };
    std::atomic<std::atomic<float>*> valeurCible { nullptr };
    std::atomic<std::atomic<float>*> valeurPente { nullptr };

    /** Hand-off block, written by the worker and read by the audio thread, guarded by
        `generation` in the manner of a sequence lock: odd while written, +2 per publication. */
    struct GainsTempsReel
    {
        std::atomic<float> gains[nbCloches] {};
        std::atomic<float> compensation[nbCompensations] {};
        std::atomic<float> dureeFondu { 0.0f };
        std::atomic<int> nbBandes { 0 };
    };
    GainsTempsReel gainsTempsReel;
    std::atomic<int> generation { 0 };

    /** Display values written by the audio thread, read by the editor. */
    std::atomic<float> fonduCourant { 0.0f };
    std::atomic<float> facteurCourant { 0.0f };
    std::atomic<float> compensationCourante { 0.0f };

    /** Capture: single producer (`traiter`), single consumer (worker). */
    std::atomic<bool> ecoute { true };
    std::vector<float> anneauGauche, anneauDroit;
    std::atomic<std::uint64_t> ecrits { 0 };
    std::atomic<std::uint64_t> lus { 0 };
    std::atomic<int> debordements { 0 };

    /** Offline rendezvous with the worker (`traiterHorsTempsReel`): the block path numbers its
        requests in `demandes`; the worker reads that number before a step and, once the whole
        step is over, stores it into `servies`. Both sides wait on `signalHorsLigne` under
        `verrouHorsLigne`; in real time the audio thread touches none of the four. */
    std::atomic<std::uint64_t> demandes { 0 }, servies { 0 };
    std::mutex verrouHorsLigne;
    std::condition_variable signalHorsLigne;

    /** Sample rate for the worker, stored by `preparer`; nothing is analysed while it is 0. */
    std::atomic<double> frequenceTravail { 0.0 };

    /** Guards only whole-value copies of the four members below. Never taken by the audio
        thread; nothing else is locked while it is held. */
    std::mutex verrou;
    Instantane instantane;
    std::string nomPiste;
    Appris apprisRestaure;
    bool restaurationEnAttente = false;

    //==========================================================================================
    // Real-time side: audio thread, `preparer` and `reinitialiserFiltres` only

    using Coefs = CoefsCloche;

    double frequence = 48000.0;
    int bandesUtilisables = nbCloches;
    int bandesPubliees = 0;
    int bandesActives = 0;
    double tangentes[nbCloches] {};
    Coefs coefs[nbCloches] {};
    /** Coefficients a band glides from in a chunk where its gain changed. */
    Coefs coefsPrecedents[nbCloches] {};
    float gainsAppliques[nbCloches] {};
    /** Memories of every bell, both channels side by side (`s1[band][channel]`). */
    MemoiresCloches etats {};
    /** The chunk handed to `noyau`: coefficients in vector layout, input and output. */
    PlanCloches plan {};
    /** The bell kernel in use: the widest this processor runs (tests may pick another). */
    NoyauCloches noyau = noyauLePlusRapide();

    int generationLue = 0;
    bool gainsRecus = false;
    float gainsDepart[nbCloches] {}, gainsCible[nbCloches] {};
    float compensationDepart[nbCompensations] {}, compensationCible[nbCompensations] {};
    double fonduDuree = 0.0, fonduEcoule = 0.0;

    double amountIntermediaire = -1.0, amountLisse = -1.0;
    double rampeBypass = 1.0;
    double compensationLineaire = 1.0;
    /** The last argument and result of the per-chunk exponentials, reused while the
        argument repeats (same value, same bits). */
    double dtMemorise = -1.0, lissageMemorise = 0.0, dbMemorise = 0.0, lineaireMemorise = 1.0;
    /** Fade and factor the bell gains were last computed for; while they, the hand-off block
        and the running bands stay the same, no gain can change (`gainsFiges`). */
    double fonduMemorise = -1.0, facteurMemorise = -1.0;
    bool gainsFiges = false, glissementPrecedent = false;

    //==========================================================================================
    // Worker side: touched only by the worker thread (and by tests driving `travailler`)

    /** Level cell: analysis-frame statistics for frames of one 2 dB level range. */
    struct Case
    {
        double nombre = 0, energie = 0;
        double bandes[nbPoints] {};
        double milieu = 0, cote = 0;
    };

    double frequenceAnalyse = 0;
    int tailleFft = 0, pas = 0, tailleBloc = 0;
    std::vector<double> fenetre;
    double normalisation = 0;
    std::vector<std::complex<double>> tamponFft, rotations;
    std::vector<int> inversionBits;
    std::vector<float> trameGauche, trameDroite;
    std::vector<double> puissance;
    std::vector<int> debutsPoints;
    std::vector<std::pair<int, double>> poidsBins;

    std::uint64_t positionTrame = 0, remplissage = 0, compteurPas = 0, compteurQuart = 0;
    std::vector<Case> cases;
    double histoNombre[140] {}, histoEnergie[140] {};
    double blocMilieu = 0, trameMilieu = 0, trameCote = 0;
    int nbBloc = 0, attenteAttaque = 0;
    double niveauAvant = -200, niveauPrecedent = -200;
    double nbAttaques = 0, trames = 0, premiereTrame = -1;

    int phase = 0;
    bool reecoute = false;

    Appris appris;
    Courbe courbe;
    Cloches cloches;
    int familleUtilisee = 14;
    double confianceUtilisee = 0;

    static constexpr int nbCases = 66;

    /** Sound heard so far in the current listen, read from the level cells. */
    struct MesureSon
    {
        double seuil = 1000;  ///< level (dB) a cell needs to count as sound
        double secondes = 0;  ///< seconds of sound counted
        double ecoulees = 0;  ///< captured seconds since the first loud analysis frame
        std::array<bool, nbCases> entendues {}; ///< the cells that count as sound
    };

private:
    // Worker steps: Analyse.cpp (per-frame analysis), Travailleur.cpp (state machine)
    void preparerAnalyse (double fs);
    void reinitialiserEcoute() noexcept;
    void capterTrame (float gauche, float droite) noexcept;
    void analyserTrame() noexcept;
    [[nodiscard]] MesureSon mesurerSon() const noexcept;
    [[nodiscard]] Spectre moyenneCases (const std::array<bool, nbCases>& retenues, double& nombre) const noexcept;
    [[nodiscard]] bool verifierQuart();
    void terminerEcoute();
    void lireReglages (int& famille, int& cible, float& pente) const noexcept;

    std::thread travailleur;
    void boucleTravailleur();

    /** Sets the real-time members to their initial state for 48 kHz and 0 dB bells. */
    void initialiserTempsReel() noexcept;
    /** Copies the dry input into the capture rings (audio thread). */
    void capturer (const float* gauche, const float* droite, int n) noexcept;
    /** Everything after the capture: hand-off, bells, compensation. */
    void corriger (float* gauche, float* droite, int n, float amount, bool bypass) noexcept;
    /** Asks the worker for one whole step and waits until it is over (offline only). */
    void attendreTravailleur();
    /** Takes a newly published hand-off block, if any, and starts its cross-fade. */
    void lireGains() noexcept;
};
} // namespace matcheq
