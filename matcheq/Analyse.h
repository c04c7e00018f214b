#pragma once

#include "Enregistrements.h"

#include <array>
#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

namespace matcheq
{
/** The analysis of the captured audio, frame by frame: level blocks with their histogram,
    attacks, stereo width, and windowed FFT frames summed on the grid into level cells.

    Owner: the worker thread. Nothing in it is shared; the worker reads the captured frames
    from the rings and hands them over one by one (`capterTrame`). */
class Analyse
{
public:
    /** Level cell: analysis-frame statistics for frames of one 2 dB level range. */
    struct Case
    {
        double nombre = 0, energie = 0;
        double bandes[nbPoints] {};
        double milieu = 0, cote = 0;
    };

    static constexpr int nbCases = 66;

    /** Sound heard so far in the current listen, read from the level cells. */
    struct MesureSon
    {
        double seuil = 1000;                    ///< level (dB) a cell needs to count as sound
        double secondes = 0;                    ///< seconds of sound counted
        double ecoulees = 0;                    ///< captured seconds since the first loud analysis frame
        std::array<bool, nbCases> entendues {}; ///< the cells that count as sound
    };

    /** Sets the frames, the window, the transform and the grid's bins up for a sample rate
        (allocates). Call `reinitialiser` before the next listen. */
    void preparer (double fs);

    /** Forgets everything heard: an empty listen starts. */
    void reinitialiser() noexcept;

    /** Takes one captured frame; analyses a frame each time a step of frames is complete. */
    void capterTrame (float gauche, float droite) noexcept;

    /** The sound heard so far, from the level cells. */
    [[nodiscard]] MesureSon mesurerSon() const noexcept;

    /** Mean spectrum on the grid of the cells `retenues`; `nombre` receives their frame count. */
    [[nodiscard]] Spectre moyenneCases (const std::array<bool, nbCases>& retenues, double& nombre) const noexcept;

    /** The sample rate prepared for, 0 before the first `preparer`. */
    [[nodiscard]] double frequence() const noexcept { return frequenceAnalyse; }

    /** The level cells, the block-level histogram (1 dB bins from −130 dB) and the attacks
        counted in this listen. */
    [[nodiscard]] const std::vector<Case>& cellules() const noexcept { return cases; }
    using Histogramme = double[140];
    [[nodiscard]] const Histogramme& histogrammeNombre() const noexcept { return histoNombre; }
    [[nodiscard]] const Histogramme& histogrammeEnergie() const noexcept { return histoEnergie; }
    [[nodiscard]] double attaques() const noexcept { return nbAttaques; }

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    void analyserTrame() noexcept;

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

    std::uint64_t positionTrame = 0, remplissage = 0, compteurPas = 0;
    std::vector<Case> cases;
    double histoNombre[140] {}, histoEnergie[140] {};
    double blocMilieu = 0, trameMilieu = 0, trameCote = 0;
    int nbBloc = 0, attenteAttaque = 0;
    double niveauAvant = -200, niveauPrecedent = -200;
    double nbAttaques = 0, trames = 0, premiereTrame = -1;
};
} // namespace matcheq
