#pragma once

#include "Cloche.h"
#include "NoyauCloches.h"
#include "Transmission.h"

#include <atomic>

namespace matcheq
{
/** The real-time equaliser: takes a newly published correction, cross-fades to it, runs the
    chain of bells and the loudness compensation, with the amount smoothed and the bypass ramped.

    Owner: the audio thread (`corriger`; and, while audio is stopped, `preparer` and
    `reinitialiserFiltres`). Every field is its own; the three display values it writes for the
    editor (`fondu`, `facteur`, `compensation`) may be read from any thread. Nothing here
    locks, allocates or waits. */
class EgaliseurTempsReel
{
public:
    using Coefs = CoefsCloche;

    /** Ready for 48 kHz, with no correction received: blocks pass untouched. */
    EgaliseurTempsReel() noexcept;

    /** Prepares the bells for a sample rate and clears their memories. Returns the rate
        actually used. */
    double preparer (double frequenceEchantillonnage) noexcept;

    /** Clears the memories of every bell of both channels. */
    void reinitialiserFiltres() noexcept;

    /** Corrects one block in place (`droite == gauche` for mono), after taking from
        `transmission` any correction published since the last block. */
    void corriger (float* gauche, float* droite, int n, float amount, bool bypass,
                   const TransmissionGains& transmission) noexcept;

    /** Cross-fade progress, 0 to 1, of the newest correction, as of the last chunk. */
    [[nodiscard]] float fondu() const noexcept { return fonduCourant.load (std::memory_order_relaxed); }
    /** Amount times the bypass ramp, as of the last chunk. */
    [[nodiscard]] float facteur() const noexcept { return facteurCourant.load (std::memory_order_relaxed); }
    /** Loudness compensation in force (dB), as of the last chunk. */
    [[nodiscard]] float compensation() const noexcept { return compensationCourante.load (std::memory_order_relaxed); }

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    /** Takes a newly published hand-off block, if any, and starts its cross-fade. */
    void lireGains (const TransmissionGains& transmission) noexcept;

    /** Display values written by the audio thread, read by the editor. */
    std::atomic<float> fonduCourant { 0.0f };
    std::atomic<float> facteurCourant { 0.0f };
    std::atomic<float> compensationCourante { 0.0f };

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
    /** The bell kernel in use: the widest this processor runs (tests and benchmarks may pick
        another). */
    NoyauCloches noyau = noyauLePlusRapide();

    int generationLue = 0;
    /** Where a published correction is copied to when the hand-off has a new one. */
    GainsPublies recus;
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
};
} // namespace matcheq
