#pragma once

#include "matcheq/Enregistrements.h"
#include "matcheq/Instantane.h"
#include "matcheq/Moteur.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

/** Staging a state of the editor on an engine whose worker publishes nothing (a processor
    never prepared, or an engine without its thread): the snapshot where the worker would
    publish it, the publication counter, and the display values where the audio thread would
    store them. Engine only, no JUCE: the editor tests and the picture renderer share it. */
namespace kit
{
/** The three values the audio thread shows the editor. */
struct Affichage
{
    float facteur = 1.0f;      ///< Amount factor in force, 0 to 2
    float compensation = 0.0f; ///< loudness compensation in force, dB
    float fondu = 1.0f;        ///< progress of the newest curve's cross-fade, 0 to 1
};

/** What to stage; whatever is left empty stays as it is. */
struct EtatEditeur
{
    std::optional<matcheq::Instantane> instantane; ///< the snapshot, as the worker publishes it
    std::optional<int> generation;                 ///< the publication counter, set outright
    bool nouvelleCourbe = false;                   ///< then one publication more (+2)
    std::optional<Affichage> affichage;
    std::optional<bool> ecoute;                    ///< the engine's listening flag
};

/** Stages `etat`. The one place the kit writes the engine members the editor reads. */
inline void poser (matcheq::Moteur& moteur, EtatEditeur etat)
{
    if (etat.instantane)
    {
        std::lock_guard<std::mutex> garde (moteur.verrou);
        moteur.instantane = std::move (*etat.instantane);
    }
    if (etat.ecoute)
        moteur.ecoute.store (*etat.ecoute);
    if (etat.generation)
        moteur.generation.store (*etat.generation);
    if (etat.nouvelleCourbe)
        moteur.generation.fetch_add (2);
    if (etat.affichage)
    {
        moteur.facteurCourant.store (etat.affichage->facteur);
        moteur.compensationCourante.store (etat.affichage->compensation);
        moteur.fonduCourant.store (etat.affichage->fondu);
    }
}

/** The compensation the audio path applies at Amount factor `facteur` with these bells:
    the table's entry j at factor j/32 (the nearest, ties to even), none without a design. */
inline float compensationPour (const matcheq::Cloches& cloches, float facteur)
{
    if (cloches.nbBandes <= 0)
        return 0.0f;
    return cloches.compensation[(size_t) std::lrint (facteur * 32.0f)];
}
} // namespace kit
