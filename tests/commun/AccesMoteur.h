#pragma once

#include "matcheq/Moteur.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace matcheq
{
/** The tests' and benchmarks' way into the engine: its parts, the state each part keeps to
    itself, the hooks that drive one step of a part alone, and the staging of what the editor
    reads. The engine's classes declare it a friend, so that their public sections hold only
    what the plug-in, the editor and the tools call.

    Whoever drives a part through here stands in for the thread that owns it (each part's
    header names that thread): on an engine built without its worker, or with audio stopped. */
class AccesMoteur
{
public:
    //==========================================================================================
    // An engine without its worker thread

    /** An engine whose worker thread is not started: whoever holds it runs the worker's steps
        (`travailleur (m).travailler()`, or `attendreRepos`, which then runs one). The first
        form builds it in place (`Moteur m = AccesMoteur::sansTravailleur();`), the second on
        the heap. */
    [[nodiscard]] static Moteur sansTravailleur() { return Moteur (false); }
    [[nodiscard]] static std::unique_ptr<Moteur> nouveauSansTravailleur() { return std::unique_ptr<Moteur> (new Moteur (false)); }

    //==========================================================================================
    // The parts of an engine

    [[nodiscard]] static AnneauxCapture& anneaux (Moteur& m) noexcept { return m.anneaux; }
    [[nodiscard]] static TransmissionGains& transmission (Moteur& m) noexcept { return m.transmission; }
    [[nodiscard]] static EgaliseurTempsReel& egaliseur (Moteur& m) noexcept { return m.egaliseur; }
    [[nodiscard]] static Travailleur& travailleur (Moteur& m) noexcept { return m.travail; }
    [[nodiscard]] static Consignes& consignes (Moteur& m) noexcept { return m.consignes; }
    [[nodiscard]] static ValeursPartagees& partage (Moteur& m) noexcept { return m.partage; }

    //==========================================================================================
    // Staging what the editor reads

    /** What the editor reads from an engine, posed as it stands without a worker or audio. */
    struct Scene
    {
        Instantane instantane;
        int generation = 0;                                      ///< the hand-off's generation the editor sees
        bool ecoute = true;                                      ///< the listening flag
        float fondu = 1.0f, facteur = 0.0f, compensation = 0.0f; ///< the display values
    };

    /** Poses `scene` as the engine's snapshot, generation, listening flag and display values.
        Only for an engine whose worker has nothing to do (never prepared), where nothing else
        writes them: renderings of the editor and tests. */
    static void mettreEnScene (Moteur& m, const Scene& scene)
    {
        m.partage.poser (scene.instantane);
        m.transmission.generation.store (scene.generation);
        m.anneaux.ecouter (scene.ecoute);
        m.egaliseur.fonduCourant.store (scene.fondu, std::memory_order_relaxed);
        m.egaliseur.facteurCourant.store (scene.facteur, std::memory_order_relaxed);
        m.egaliseur.compensationCourante.store (scene.compensation, std::memory_order_relaxed);
    }

    //==========================================================================================
    // Capture rings and hand-off

    /** Frames written and read so far. */
    [[nodiscard]] static std::uint64_t nbEcrits (const AnneauxCapture& a) noexcept { return a.ecrits.load(); }
    [[nodiscard]] static std::uint64_t nbLus (const AnneauxCapture& a) noexcept { return a.lus.load(); }

    /** The block published last, read whole without the sequence check: for a reader on the
        writer's thread or after it. */
    [[nodiscard]] static GainsPublies derniersGains (const TransmissionGains& t) noexcept { return t.derniersGains(); }

    //==========================================================================================
    // Requests and shared values

    [[nodiscard]] static bool reecouteDemandee (const Consignes& c) noexcept { return c.demandeReecoute.load(); }
    /** True once `poserSources` has handed a family parameter over. */
    [[nodiscard]] static bool sourcesPosees (const Consignes& c) noexcept { return c.valeurFamille.load() != nullptr; }
    /** True while a restored profile waits for the worker. */
    [[nodiscard]] static bool restaurationPendante (const ValeursPartagees& v) { return v.restaurationPendante(); }

    //==========================================================================================
    // The real-time equaliser: the state the next block starts from

    /** Runs the bells with another kernel (tests and benchmarks compare them). */
    static void choisirNoyau (EgaliseurTempsReel& e, NoyauCloches autre) noexcept { e.noyau = autre; }
    [[nodiscard]] static NoyauCloches noyauEnService (const EgaliseurTempsReel& e) noexcept { return e.noyau; }

    [[nodiscard]] static double frequenceEnCours (const EgaliseurTempsReel& e) noexcept { return e.frequence; }
    [[nodiscard]] static int nbBandesActives (const EgaliseurTempsReel& e) noexcept { return e.bandesActives; }
    [[nodiscard]] static int nbBandesPubliees (const EgaliseurTempsReel& e) noexcept { return e.bandesPubliees; }
    [[nodiscard]] static double tangente (const EgaliseurTempsReel& e, int i) noexcept { return e.tangentes[i]; }
    [[nodiscard]] static float gainApplique (const EgaliseurTempsReel& e, int i) noexcept { return e.gainsAppliques[i]; }
    [[nodiscard]] static float gainDepart (const EgaliseurTempsReel& e, int i) noexcept { return e.gainsDepart[i]; }
    [[nodiscard]] static float gainCible (const EgaliseurTempsReel& e, int i) noexcept { return e.gainsCible[i]; }
    [[nodiscard]] static float compensationVisee (const EgaliseurTempsReel& e, int k) noexcept { return e.compensationCible[k]; }
    [[nodiscard]] static const MemoiresCloches& memoires (const EgaliseurTempsReel& e) noexcept { return e.etats; }
    [[nodiscard]] static bool aRecuDesGains (const EgaliseurTempsReel& e) noexcept { return e.gainsRecus; }
    [[nodiscard]] static int derniereGenerationLue (const EgaliseurTempsReel& e) noexcept { return e.generationLue; }
    [[nodiscard]] static double dureeDuFondu (const EgaliseurTempsReel& e) noexcept { return e.fonduDuree; }
    [[nodiscard]] static double avanceeDuFondu (const EgaliseurTempsReel& e) noexcept { return e.fonduEcoule; }
    [[nodiscard]] static double amountEnCours (const EgaliseurTempsReel& e) noexcept { return e.amountLisse; }
    [[nodiscard]] static double rampe (const EgaliseurTempsReel& e) noexcept { return e.rampeBypass; }

    //==========================================================================================
    // The analysis: its set-up and the counters of this listen

    [[nodiscard]] static int tailleTrame (const Analyse& a) noexcept { return a.tailleFft; }
    [[nodiscard]] static int pasTrames (const Analyse& a) noexcept { return a.pas; }
    [[nodiscard]] static int tailleBlocNiveau (const Analyse& a) noexcept { return a.tailleBloc; }
    [[nodiscard]] static int nbRotations (const Analyse& a) noexcept { return (int) a.rotations.size(); }
    [[nodiscard]] static const std::vector<double>& spectrePuissance (const Analyse& a) noexcept { return a.puissance; }
    [[nodiscard]] static const std::vector<int>& debutsDesPoints (const Analyse& a) noexcept { return a.debutsPoints; }
    [[nodiscard]] static const std::vector<std::pair<int, double>>& poidsDesBins (const Analyse& a) noexcept { return a.poidsBins; }
    [[nodiscard]] static double tramesAnalysees (const Analyse& a) noexcept { return a.trames; }
    [[nodiscard]] static double premiereTrameForte (const Analyse& a) noexcept { return a.premiereTrame; }

    //==========================================================================================
    // The worker: one design driven alone, and the state of its machine

    /** Takes `profil` as the learned one, at `fs`, without designing or publishing anything;
        `calculerEtPublier` then designs from it. */
    static void poserProfil (Travailleur& t, const Appris& profil, double fs)
    {
        t.appris = profil;
        if (fs != t.analyse.frequence())
            t.analyse.preparer (fs);
    }

    /** Designs the correction from the learned profile, freezes it and publishes it with a
        cross-fade; throws before changing anything should the design fail. */
    static void calculerEtPublier (Travailleur& t, double dureeFondu) { t.calculerEtPublier (dureeFondu); }

    /** Rebuilds the editor's snapshot and publishes it. */
    static void publierInstantane (Travailleur& t, bool direct) { t.publierInstantane (direct); }

    [[nodiscard]] static int phaseCourante (const Travailleur& t) noexcept { return t.phase; }
    [[nodiscard]] static bool enReecoute (const Travailleur& t) noexcept { return t.reecoute; }
    [[nodiscard]] static const Appris& profilAppris (const Travailleur& t) noexcept { return t.appris; }
    [[nodiscard]] static const Courbe& courbeConcue (const Travailleur& t) noexcept { return t.courbe; }
    [[nodiscard]] static const Cloches& clochesConcues (const Travailleur& t) noexcept { return t.cloches; }
    [[nodiscard]] static const Analyse& analyseEnCours (const Travailleur& t) noexcept { return t.analyse; }
    [[nodiscard]] static std::uint64_t quartEnCours (const Travailleur& t) noexcept { return t.compteurQuart; }
};
} // namespace matcheq
