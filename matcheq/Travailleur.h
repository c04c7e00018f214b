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

    /** Designs the correction from `appris`, freezes it and publishes it with a cross-fade. */
    void calculerEtPublier (double dureeFondu);

    /** Rebuilds the editor's snapshot and publishes it. */
    void publierInstantane (bool direct);

    /** Takes `profil` as the learned one, at `fs`, without designing or publishing anything:
        tests of the design then call `calculerEtPublier`. */
    void poserProfil (const Appris& profil, double fs);

    // Inspection, for tests and benchmarks.
    [[nodiscard]] int phaseCourante() const noexcept { return phase; }
    [[nodiscard]] bool enReecoute() const noexcept { return reecoute; }
    [[nodiscard]] const Appris& profilAppris() const noexcept { return appris; }
    [[nodiscard]] const Courbe& courbeConcue() const noexcept { return courbe; }
    [[nodiscard]] const Cloches& clochesConcues() const noexcept { return cloches; }
    [[nodiscard]] const Analyse& analyseEnCours() const noexcept { return analyse; }
    [[nodiscard]] std::uint64_t quartEnCours() const noexcept { return compteurQuart; }

private:
    /** Drops what waits in the rings and starts an empty listen. */
    void reinitialiserEcoute() noexcept;
    /** The quarter-second check of a listen: true when it has heard enough. */
    [[nodiscard]] bool verifierQuart();
    /** Learns the profile from the listen, designs and publishes its correction. */
    void terminerEcoute();

    AnneauxCapture& anneaux;
    TransmissionGains& transmission;
    ValeursPartagees& partage;
    Consignes& consignes;

    Analyse analyse;
    std::uint64_t compteurQuart = 0;
    bool sonCapte = false; ///< the listen has taken a sample that is not digital silence

    int phase = phases::attenteSon;
    bool reecoute = false;

    Appris appris;
    Courbe courbe;
    Cloches cloches;
    int familleUtilisee = familles::incertain;
    double confianceUtilisee = 0;
};
} // namespace matcheq
