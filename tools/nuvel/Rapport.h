#pragma once

#include "Audio.h"
#include "Session.h"
#include "matcheq/ReponseCorrection.h"
#include "plugin/PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <string>

/** Everything a run found out, gathered for the report. */
struct Resultat
{
    const Entree* entree = nullptr;
    std::string sortie;
    std::string depuisEtat;         ///< the saved state the run started from, or empty
    std::string reference;          ///< the recording --reference named, or empty
    matcheq::Instantane instantane; ///< the engine's snapshot after the render
    Mesures mesures;
    double secondesJouees = 0; ///< of the file, while listening
    double dureeEcoute = 0;    ///< wall-clock seconds of the listen (or restore)
    double dureeRendu = 0;     ///< wall-clock seconds of the render
    std::string ab;            ///< the before/after file written, or empty
    double gainAb = 0;         ///< dB applied to its corrected turns, for the same loudness
};

/** The report: the recognition, the learned seconds, the 29 bell gains, the deviation from
    the target slope and the bumps and dips before and after the correction at the Amount in
    force (as the editor computes them), the worst fit error and the loudness of both files. */
class Rapport
{
public:
    Rapport (MatchProcessor& processeur, const Resultat& resultat);

    /** The short report printed at the end, in French. */
    [[nodiscard]] std::string texte() const;

    /** The same and a little more as a JSON object (plain numbers, keys in French; the
        settings under their parameter IDs). */
    [[nodiscard]] juce::var json() const;

private:
    MatchProcessor& processeur;
    const Resultat& r;
    float facteur; ///< Amount in force, 1 = 100 %
    matcheq::EcartsCorrection ecarts;
};
