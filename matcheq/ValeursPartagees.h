#pragma once

#include "Enregistrements.h"
#include "Instantane.h"

#include <mutex>
#include <string>

namespace matcheq
{
/** The values the worker shares with the other non-audio threads, each copied whole under
    `verrou`: the editor's snapshot, the host's track name, and a profile restored from a saved
    state until the worker takes it over.

    Any thread but the audio thread: the audio thread never calls in here. Its methods are the
    only places `verrou` is taken, for one copy each; nothing else is locked while it is held. */
class ValeursPartagees
{
public:
    /** The snapshot as last published (a copy). */
    [[nodiscard]] Instantane instantaneCourant() const;

    /** Replaces the snapshot with one the worker built (worker), keeping the track name in
        force and the profile in force (`profilEnVigueur`). */
    void publier (Instantane nouveau);

    /** Names the track; the snapshot shows it at once. */
    void nommerPiste (std::string nom);
    [[nodiscard]] std::string piste() const;

    /** Hands a profile restored from a saved state to the worker; the snapshot shows it at once. */
    void restaurer (const Appris& profil);

    /** Takes the restored profile, if one waits (worker). */
    [[nodiscard]] bool prendreRestauration (Appris& profil);

    /** Hands the reference chosen (or, not `presente`, its removal) to the worker; the snapshot
        and the profile in force show it at once. A profile restored later replaces it. */
    void choisirReference (const Reference& reference);

    /** Takes the reference chosen, if one waits (worker). */
    [[nodiscard]] bool prendreReference (Reference& reference);

    /** The learned profile in force: a restored profile the worker has not taken over yet,
        else the snapshot's. What a save must write. */
    [[nodiscard]] Appris profilEnVigueur() const;

private:
    /** Tests and benchmarks look inside through it (tests/commun/AccesMoteur.h). */
    friend class AccesMoteur;

    /** Replaces the snapshot as it stands, without a worker: for renderings and tests only. */
    void poser (Instantane nouveau);
    /** True while a restored profile waits for the worker. */
    [[nodiscard]] bool restaurationPendante() const;

    /** The rule of `profilEnVigueur` for a caller that holds `verrou`: the restored profile
        while one waits, else `publie`, the profile of the snapshot. */
    [[nodiscard]] const Appris& profilEnVigueurVerrouille (const Appris& publie) const noexcept;

    mutable std::mutex verrou;
    Instantane instantane;
    std::string nomPiste;
    Appris apprisRestaure;
    bool restaurationEnAttente = false;
    Reference referenceChoisie;
    bool referenceEnAttente = false;
};
} // namespace matcheq
