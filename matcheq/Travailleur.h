#pragma once

#include "Analyse.h"
#include "Anneaux.h"
#include "Consignes.h"
#include "Enregistrements.h"
#include "Familles.h"
#include "Transmission.h"
#include "ValeursPartagees.h"

#include <cstdint>

namespace matcheq
{
/** The worker's state machine: set-up for a new sample rate, a restored profile taken over,
    re-listen requests, listening with its quarter-second checks, the end of a listen, the
    design of the correction and its publication, and the editor's snapshot.

    A step may throw (`std::bad_alloc` from the analysis set-up, the design or the snapshot):
    it then leaves nothing half-done, and the next step takes up what it could not finish.

    Owner: the worker thread (or a test driving `travailler` on an engine without one). Its
    fields and its analysis are its own; it meets the other threads only through the parts it
    is given: it reads the rings, publishes to the audio thread through the hand-off, shares
    values under the lock of `ValeursPartagees`, and reads the requests of `Consignes`. */
class Travailleur
{
public:
    Travailleur (AnneauxCapture& anneaux, TransmissionGains& transmission, ValeursPartagees& partage,
                 Consignes& consignes) noexcept;

    /** One step of the worker; true when it did any work. */
    bool travailler();

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    /** Designs the correction from `appris`, freezes it and publishes it with a cross-fade.
        Should the design fail (it allocates), it throws before changing anything. */
    void calculerEtPublier (double dureeFondu);

    /** Rebuilds the editor's snapshot and publishes it; should that fail, the next step
        publishes it again. */
    void publierInstantane (bool direct);

    /** Drops what waits in the rings and starts an empty listen. */
    void reinitialiserEcoute() noexcept;
    /** The quarter-second check of a listen: true when it has heard enough. */
    [[nodiscard]] bool verifierQuart();
    /** Learns the profile from the listen, designs and publishes its correction. */
    void terminerEcoute();
    /** `calculerEtPublier`, asked for until it is done: a design cut short is done again by
        the next step. */
    void concevoirEtPublier (double dureeFondu);

    AnneauxCapture& anneaux;
    TransmissionGains& transmission;
    ValeursPartagees& partage;
    Consignes& consignes;

    Analyse analyse;
    std::uint64_t compteurQuart = 0;
    bool sonCapte = false; ///< the listen has taken a sample that is not digital silence

    int phase = phases::attenteSon;
    bool reecoute = false;

    // Work a step began and could not finish (memory ran out), which the next steps take up:
    // a listen that has heard enough, a design with its fade, a snapshot.
    bool finEcouteEnAttente = false;
    bool conceptionEnAttente = false;
    double fonduEnAttente = 0;
    bool instantaneEnAttente = false, instantaneDirect = false;

    Appris appris;
    Courbe courbe;
    Cloches cloches;
    int familleUtilisee = familles::incertain;
    double confianceUtilisee = 0;
};
} // namespace matcheq
