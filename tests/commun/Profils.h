#pragma once

#include "matcheq/Cibles.h"
#include "matcheq/Enregistrements.h"
#include "matcheq/Familles.h"
#include "matcheq/Grille.h"

#include <cmath>
#include <functional>

/** Learned profiles built for a test. Engine only, no JUCE. */
namespace kit
{
/** A spectrum on the grid from a level function of the octave position x = log2(f/1000). */
inline matcheq::Spectre spectreDe (const std::function<double (double)>& niveau)
{
    matcheq::Spectre s {};
    for (int i = 0; i < matcheq::nbPoints; ++i)
        s[(size_t) i] = (float) niveau (std::log2 (matcheq::frequencePoint (i) / 1000.0));
    return s;
}

inline matcheq::Spectre spectrePlat (float niveau = 0.0f)
{
    matcheq::Spectre s;
    s.fill (niveau);
    return s;
}

/** A bump of `hauteur` dB centred `centre` octaves from 1 kHz, `largeur` octaves wide. */
inline double bosse (double x, double centre, double hauteur, double largeur)
{
    const double d = (x - centre) / largeur;
    return hauteur * std::exp (-0.5 * d * d);
}

/** A completed listen of `spectre` with no background noise, the choices in force given
    ("Mix / bus complet" by hand, pink target). */
inline matcheq::Appris profilDe (const matcheq::Spectre& spectre, int famille = matcheq::familles::mix,
                                 int cible = matcheq::cibles::rose, float pente = -3.0f)
{
    matcheq::Appris a;
    a.appris = true;
    a.spectre = spectre;
    a.bruit.fill (matcheq::niveauVide);
    a.famille = famille;
    a.cible = cible;
    a.pente = pente;
    return a;
}

/** The profile of a lead vocal as a saved project brings it back: flat −30 dB, 20.5 s of
    sound, recognised as "Voix" from its track name. */
inline matcheq::Appris profilVoixLead()
{
    matcheq::Appris a;
    a.appris = true;
    a.spectre.fill (-30.0f);
    a.secondes = 20.5;
    a.reconnue = matcheq::familles::voix;
    a.nom = "Voix lead";
    return a;
}
} // namespace kit
