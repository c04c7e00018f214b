#include "ValeursPartagees.h"

#include <utility>

namespace matcheq
{
Instantane ValeursPartagees::instantaneCourant() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return instantane;
}

const Appris& ValeursPartagees::profilEnVigueurVerrouille (const Appris& publie) const noexcept
{
    // A profile restored from a saved state that the worker has not taken over yet is the one
    // in force: a snapshot may have been built before it arrived, and a save made after the
    // worker takes it over (and before its next snapshot) reads it from the snapshot.
    return restaurationEnAttente ? apprisRestaure : publie;
}

void ValeursPartagees::publier (Instantane nouveau)
{
    const std::lock_guard<std::mutex> garde (verrou);
    nouveau.nomPiste = nomPiste;
    if (const Appris& enVigueur = profilEnVigueurVerrouille (nouveau.appris); &enVigueur != &nouveau.appris)
        nouveau.appris = enVigueur;
    if (referenceEnAttente)
        nouveau.appris.reference = referenceChoisie;
    instantane = std::move (nouveau);
}

void ValeursPartagees::poser (Instantane nouveau)
{
    const std::lock_guard<std::mutex> garde (verrou);
    instantane = std::move (nouveau);
}

void ValeursPartagees::nommerPiste (std::string nom)
{
    const std::lock_guard<std::mutex> garde (verrou);
    nomPiste = nom;
    instantane.nomPiste = std::move (nom);
}

std::string ValeursPartagees::piste() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return nomPiste;
}

void ValeursPartagees::restaurer (const Appris& profil)
{
    const std::lock_guard<std::mutex> garde (verrou);
    apprisRestaure = profil;
    instantane.appris = profil;
    restaurationEnAttente = true;
    referenceEnAttente = false; // the project's own reference, or none, is the one in force
}

void ValeursPartagees::choisirReference (const Reference& reference)
{
    const std::lock_guard<std::mutex> garde (verrou);
    referenceChoisie = reference;
    referenceEnAttente = true;
    instantane.appris.reference = reference;
    if (restaurationEnAttente)
        apprisRestaure.reference = reference;
}

bool ValeursPartagees::prendreReference (Reference& reference)
{
    const std::lock_guard<std::mutex> garde (verrou);
    if (! referenceEnAttente)
        return false;
    reference = referenceChoisie;
    referenceEnAttente = false;
    return true;
}

bool ValeursPartagees::prendreRestauration (Appris& profil)
{
    const std::lock_guard<std::mutex> garde (verrou);
    if (! restaurationEnAttente)
        return false;
    profil = apprisRestaure;
    restaurationEnAttente = false;
    return true;
}

bool ValeursPartagees::restaurationPendante() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return restaurationEnAttente;
}

Appris ValeursPartagees::profilEnVigueur() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    Appris profil = profilEnVigueurVerrouille (instantane.appris);
    if (referenceEnAttente)
        profil.reference = referenceChoisie;
    return profil;
}
} // namespace matcheq
