#include "Reference.h"
#include "Chiffres.h"
#include "Durees.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace matcheq
{
namespace
{
/** The length of the UTF-8 character at `i`, 0 when the bytes there are not one. */
size_t longueurCaractere (const std::string& s, size_t i) noexcept
{
    const auto octet = (unsigned char) s[i];
    size_t taille = 0;
    if (octet < 0x80)
        taille = 1;
    else if ((octet & 0xE0) == 0xC0 && octet >= 0xC2)
        taille = 2;
    else if ((octet & 0xF0) == 0xE0)
        taille = 3;
    else if ((octet & 0xF8) == 0xF0)
        taille = 4;
    if (taille == 0 || taille > s.size() - i)
        return 0;
    for (size_t k = 1; k < taille; ++k)
        if (((unsigned char) s[i + k] & 0xC0) != 0x80)
            return 0;
    return taille;
}

/** The name as a saved state keeps it: no control character (C0, DEL, C1: each becomes a
    space), each byte that is not UTF-8 replaced by U+FFFD, at most 256 characters (a longer
    name cut at a character's boundary), never blank ("référence"). */
std::string nomAffichable (const std::string& nom)
{
    std::string propre;
    int caracteres = 0;
    for (size_t i = 0; i < nom.size() && caracteres < longueurNomReference; ++caracteres)
    {
        const size_t taille = longueurCaractere (nom, i);
        const auto octet = (unsigned char) nom[i];
        const bool c1 = taille == 2 && octet == 0xC2 && (unsigned char) nom[i + 1] < 0xA0;
        if (taille == 0)
            propre += "\xef\xbf\xbd";
        else if (octet < 0x20 || octet == 0x7F || c1)
            propre += ' ';
        else
            propre.append (nom, i, taille);
        i += taille == 0 ? 1 : taille;
    }
    return propre.find_first_not_of (' ') == std::string::npos ? std::string ("référence") : propre;
}
} // namespace

void ApprentissageReference::preparer (double fs)
{
    frequence = fs;
    analyse.preparer (frequenceUtilisable (fs));
    analyse.reinitialiser();
    lues = 0;
    sonCapte = nonFini = sansCanal = false;
}

void ApprentissageReference::ajouter (const float* const* canaux, int nbCanaux, int nbEchantillons) noexcept
{
    if (canaux == nullptr || nbCanaux <= 0 || canaux[0] == nullptr)
    {
        sansCanal = true;
        return;
    }
    if (nbEchantillons <= 0)
        return;
    const float* gauche = canaux[0];
    const float* droite = nbCanaux > 1 && canaux[1] != nullptr ? canaux[1] : canaux[0];
    for (int n = 0; n < nbEchantillons; ++n)
    {
        const float g = gauche[n], d = droite[n];
        if (! std::isfinite (g) || ! std::isfinite (d))
        {
            nonFini = true;
            continue;
        }
        // As a listen does, the reference starts at its first sample that is not digital silence.
        if (! sonCapte && g == 0.0f && d == 0.0f)
            continue;
        sonCapte = true;
        analyse.capterTrame (g, d);
    }
    lues += nbEchantillons;
}

ReferenceApprise ApprentissageReference::terminer (std::string nom) const
{
    ReferenceApprise r;
    if (sansCanal)
    {
        r.raison = "la référence n'a aucun canal";
        return r;
    }
    if (! (frequence > 0.0) || frequenceUtilisable (frequence) != frequence)
    {
        // The analysis would count it as 48 kHz: its spectrum would land on other frequencies.
        r.raison = "la fréquence d'échantillonnage de la référence n'est pas prise en charge";
        return r;
    }
    if (nonFini)
    {
        r.raison = "la référence contient des échantillons qui ne sont pas des nombres finis";
        return r;
    }
    const Analyse::MesureSon son = analyse.mesurerSon();
    if (! sonCapte || ! (son.secondes > 0.0))
    {
        r.raison = "la référence est silencieuse";
        return r;
    }
    if (son.secondes < durees::ecouteCourte)
    {
        r.raison = "la référence est trop courte : " + ecrireNombre (son.secondes, 1, Arrondi::auPair, moinsTypographique)
                   + " s de son, il en faut au moins " + ecrireNombre (durees::ecouteCourte, 0, Arrondi::auPair, moinsTypographique);
        return r;
    }
    double nombre = 0;
    r.reference.spectre = analyse.moyenneCases (son.entendues, nombre);
    if (! std::all_of (r.reference.spectre.begin(), r.reference.spectre.end(), [] (float v) { return std::isfinite (v); }))
    {
        r.raison = "la référence contient des échantillons qui ne sont pas des nombres finis";
        r.reference = {};
        return r;
    }
    r.reference.presente = true;
    r.reference.nom = nomAffichable (nom);
    r.reference.secondes = son.secondes;
    r.acceptee = true;
    return r;
}

ReferenceApprise apprendreReference (const float* const* canaux, int nbCanaux, long long nbEchantillons, double frequence,
                                     std::string nom)
{
    ApprentissageReference apprentissage;
    apprentissage.preparer (frequence);
    if (canaux == nullptr || nbCanaux <= 0)
    {
        apprentissage.ajouter (nullptr, 0, 0); // refused for want of a channel
        return apprentissage.terminer (std::move (nom));
    }
    // In slices, so that a count beyond an int goes through.
    constexpr int tranche = 1 << 16;
    const float* decales[2] = {};
    const int pris = std::min (std::max (nbCanaux, 0), 2);
    for (long long debut = 0; debut < nbEchantillons; debut += tranche)
    {
        for (int c = 0; c < pris; ++c)
            decales[c] = canaux[c] != nullptr ? canaux[c] + debut : nullptr;
        apprentissage.ajouter (decales, pris, (int) std::min<long long> (tranche, nbEchantillons - debut));
    }
    return apprentissage.terminer (std::move (nom));
}
} // namespace matcheq
