#pragma once

#include "Enregistrements.h"

#include <string>

namespace matcheq
{
/** Where the worker stands, as the snapshot's `phase` tells the editor. */
namespace phases
{
enum Indice : int
{
    attenteSon = 0, ///< waiting for sound
    sonEntendu = 1, ///< listening, sound heard
    appliquee = 2,  ///< a listen has ended (or a profile was restored): its correction applies
};
} // namespace phases

/** The snapshot the worker publishes for the editor: everything the editor shows about the
    listen, the learned profile and the designed curve, as one value. */
struct Instantane
{
    int phase = phases::attenteSon;            ///< where the worker stands (`phases`)
    bool reecoute = false;                     ///< a re-listen runs while the previous curve stays in force
    double secondesSon = 0;                    ///< seconds of sound counted in this listen, or learned
    double secondesEcoulees = 0;               ///< captured seconds since the first loud analysis frame
    bool aDirect = false;                      ///< `direct` holds a spectrum to draw
    Spectre direct {};                         ///< smoothed spectrum: live while listening, learned otherwise
    Appris appris;                             ///< copy of the engine's profile
    Courbe courbe;                             ///< copy of the engine's designed curve
    Cloches cloches;                           ///< copy of the engine's bell design
    int familleUtilisee = familles::incertain; ///< family the last design used
    double confianceUtilisee = 0;              ///< confidence the last design used
    std::string nomPiste;                      ///< the host's track name
    int debordements = 0;                      ///< blocks lost by the capture rings since the last reset
};
} // namespace matcheq
