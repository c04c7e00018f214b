#pragma once

#include "BornesParametres.h"
#include "Grille.h"

#include <array>
#include <string>

/** The value records that travel between the engine, the saved state and the editor.
    All are copied whole; none holds a pointer. */
namespace matcheq
{
/** A recording the user chose to match the track to, learned as a track is: while one is in
    force it replaces the noise target's line in the design. */
struct Reference
{
    bool presente = false; ///< a reference is in force; the rest is meaningful
    Spectre spectre {};    ///< average spectrum on the grid, silences excluded (dB)
    std::string nom;       ///< the name it is shown by (a file's name, never its path; UTF-8)
    double secondes = 0;   ///< seconds of sound learned
};

/** What one listen learned, with the choices and the frozen correction that go with it. */
struct Appris
{
    bool appris = false;                 ///< a listen has completed; the rest is meaningful
    Spectre spectre {};                  ///< average spectrum on the grid, silences excluded (dB)
    Spectre bruit {};                    ///< background noise heard in quiet passages (dB)
    bool aBruit = false;                 ///< `bruit` is valid
    double grave = 0;                    ///< share of power below 150 Hz
    double medium = 0;                   ///< share from 150 Hz to below 4500 Hz
    double aigu = 0;                     ///< share from 4500 Hz
    double coups = 0;                    ///< loudest 5 % of 10 ms blocks over the mean, dB
    double attaques = 0;                 ///< attacks per second of sound
    double largeur = 0;                  ///< side over mid energy, 0 for mono
    double centroide = 0;                ///< power-weighted mean frequency, Hz
    double secondes = 0;                 ///< seconds of sound learned
    int reconnue = familles::incertain;  ///< recognised family, `kick` to `incertain`
    double confiance = 0;                ///< recognition confidence, 0..1
    int source = sources::aucune;        ///< how the family was found (`sources`)
    std::string nom;                     ///< track name used for recognition (UTF-8)
    std::string note;                    ///< recognition remark, empty unless name and sound disagree
    bool aCourbe = false;                ///< `correction` holds a frozen correction
    Spectre correction {};               ///< the frozen correction (dB)
    int famille = familles::automatique; ///< hand-chosen family in force
    int cible = cibles::rose;            ///< target in force (`cibles`)
    float pente = bornes::pente.defaut;  ///< free slope in force, dB per octave
    Reference reference;                 ///< the reference in force, which sets the noise target aside
};

/** One correction design on the spectrum grid. */
struct Courbe
{
    bool valide = false;               ///< a useful zone was found
    Spectre correction {};             ///< correction at each point, 0 outside the zone (dB)
    Spectre lisse {};                  ///< third-octave smoothed learned spectrum (dB)
    Spectre visee {};                  ///< target line inside the zone, 0 elsewhere (dB)
    int zoneDebut = 0, zoneFin = -1;   ///< useful zone, inclusive
    int coeurDebut = 0, coeurFin = -1; ///< instrument core inside the zone, inclusive
    float ecartAvant = 0;              ///< `ecarts` deviation without correction (dB)
    float detailAvant = 0;             ///< `ecarts` detail without correction (dB)
};

/** The 29 bell gains fitted to a `Courbe`, with what the real-time path needs beside them. */
struct Cloches
{
    std::array<float, nbCloches> gains {};              ///< dB at Amount 100 %, 0 for inactive bands
    int nbBandes = 0;                                   ///< active band count for `frequence`
    double frequence = 48000.0;                         ///< sample rate of the design, Hz
    std::array<float, nbCompensations> compensation {}; ///< output gain at factor j/32 (dB)
    float erreurMax = 0;                                ///< worst fit error in the useful zone (dB)
};
} // namespace matcheq
