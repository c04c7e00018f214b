#pragma once

#include "AccesMoteur.h"
#include "matcheq/Enregistrements.h"
#include "matcheq/Instantane.h"
#include "matcheq/Moteur.h"

#include <cmath>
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
    std::optional<bool> ecoute; ///< the engine's listening flag
};

/** Stages `etat` through the engine's staging entry, starting from what the engine shows now.
    The one place the kit poses what the editor reads. */
inline void poser (matcheq::Moteur& moteur, EtatEditeur etat)
{
    matcheq::AccesMoteur::Scene scene;
    scene.instantane = moteur.copierInstantane (scene.generation);
    scene.ecoute = moteur.enEcoute();
    scene.fondu = moteur.fondu();
    scene.facteur = moteur.facteur();
    scene.compensation = moteur.compensation();

    if (etat.instantane)
        scene.instantane = std::move (*etat.instantane);
    if (etat.ecoute)
        scene.ecoute = *etat.ecoute;
    if (etat.generation)
        scene.generation = *etat.generation;
    if (etat.nouvelleCourbe)
        scene.generation += 2;
    if (etat.affichage)
    {
        scene.facteur = etat.affichage->facteur;
        scene.compensation = etat.affichage->compensation;
        scene.fondu = etat.affichage->fondu;
    }
    matcheq::AccesMoteur::mettreEnScene (moteur, scene);
}

/** The compensation the audio path applies at Amount factor `facteur` with these bells:
    the table's entry j at factor j/32 (the nearest, ties to even), none without a design. */
inline float compensationPour (const matcheq::Cloches& cloches, float facteur)
{
    if (cloches.nbBandes <= 0)
        return 0.0f;
    return cloches.compensation[(size_t) std::lrint (facteur * (float) matcheq::compensationsParFacteur)];
}
} // namespace kit
