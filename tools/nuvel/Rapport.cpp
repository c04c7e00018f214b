#include "Rapport.h"

#include "Alternance.h"

#include "Options.h"
#include "Texte.h"
#include "matcheq/Reconnaissance.h"
#include "matcheq/ReponseCorrection.h"
#include "plugin/Parametres.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using texte::Arrondi;
using texte::nombre;

/** A gain in dB with its sign: "+1,2", "−0,8", "0,0". */
std::string signe (double db, int decimales = 1)
{
    const auto s = nombre (db, decimales, Arrondi::auPair);
    return db >= 0.5 * std::pow (10.0, -decimales) ? "+" + s : s;
}

/** A band centre for a narrow column: "24,8 Hz", "157 Hz", "1,26 kHz", "12,7 kHz". */
std::string frequence (double hz)
{
    if (hz < 100)
        return nombre (hz, 1, Arrondi::auPair) + " Hz";
    if (hz < 1000)
        return nombre (hz, 0, Arrondi::auPair) + " Hz";
    return nombre (hz / 1000.0, hz < 10000 ? 2 : 1, Arrondi::auPair) + " kHz";
}

std::string decibels (float lineaire)
{
    return lineaire > 0 ? nombre (20.0 * std::log10 ((double) lineaire), 1, Arrondi::auPair) + " dBFS" : "silence";
}

std::string lufs (double l)
{
    return std::isfinite (l) ? nombre (l, 1, Arrondi::auPair) + " LUFS" : "trop court ou muet";
}

/** The confidence words the editor shows beside a recognition. */
size_t largeurDe (const std::string& s)
{
    // Counts characters, not bytes: "é" takes two bytes in UTF-8 but one column, and padding by
    // size() would shift the accented titles.
    return (size_t) juce::String::fromUTF8 (s.c_str()).length();
}

/** `s` padded on the right to `largeur` characters, or followed by one space when longer. */
std::string colonne (const std::string& s, size_t largeur)
{
    const auto n = largeurDe (s);
    // A text exactly as wide as the column also gets the space, so a title never touches its
    // value.
    return n < largeur ? s + std::string (largeur - n, ' ') : s + " ";
}

/** `s` padded on the left to `largeur` characters. */
std::string droite (const std::string& s, size_t largeur)
{
    const auto n = largeurDe (s);
    return n < largeur ? std::string (largeur - n, ' ') + s : s;
}

juce::var arrondi (double v, int decimales = 3)
{
    // JSON has no infinity or NaN, so such a value becomes an empty var, written as null.
    if (! std::isfinite (v))
        return {};
    const double e = std::pow (10.0, decimales);
    // With three decimals, 1.23456 becomes 1235 / 1000 = 1.235.
    return std::round (v * e) / e;
}

juce::var objet (const std::vector<std::pair<const char*, juce::var>>& champs)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [cle, valeur] : champs)
        o->setProperty (cle, valeur);
    return juce::var (o);
}

/** The choice a choice parameter stands for, by the engine's rule. */
int valeurChoix (MatchProcessor& p, const matcheq::BornesParametre& parametre)
{
    return matcheq::bornes::choixBorne (p.valeurBrute (parametre.id), parametre);
}
} // namespace

Rapport::Rapport (MatchProcessor& p, const Resultat& resultat) : processeur (p), r (resultat)
{
    facteur = matcheq::bornes::facteurAmount (p.valeurBrute (ids::amount));

    // The deviations with the correction at the Amount in force, as the editor shows them.
    const auto& i = r.instantane;
    ecarts = matcheq::ecartsCorrection (i.courbe, matcheq::reponseCorrectionGrille (i.cloches, facteur));
}

std::string Rapport::texte() const
{
    const auto& i = r.instantane;
    const auto& a = i.appris;
    const auto& e = *r.entree;
    std::string t;
    auto ligne = [&t] (const std::string& titre, const std::string& valeur) { t += "  " + colonne (titre, 24) + valeur + "\n"; };

    auto nomFichier = [] (const std::string& chemin) {
        const auto barre = chemin.find_last_of ('/');
        return barre == std::string::npos ? chemin : chemin.substr (barre + 1);
    };
    t += "Nuvel · " + nomFichier (e.chemin) + " → " + nomFichier (r.sortie) + "\n";

    ligne ("Fichier", e.nomFormat + ", " + texte::entier (std::llround (e.frequence)) + " Hz, " + (e.canaux == 1 ? "mono" : "stéréo") + ", "
                          + std::to_string (e.bits) + " bits, " + nombre ((double) e.longueur / e.frequence, 1, Arrondi::auPair) + " s");

    // Recognition, in the editor's words.
    std::string reconnu = matcheq::nomFamille (a.reconnue);
    if (a.source == matcheq::sources::nom)
        reconnu += " — " + matcheq::motsReconnaissance::dapresNom (a.nom);
    else
        reconnu += " — au son (" + matcheq::motsReconnaissance::confiance (a.confiance) + ")";
    ligne ("Instrument reconnu", reconnu);
    if (! a.note.empty())
        ligne ("Remarque", a.note);
    if (valeurChoix (processeur, matcheq::bornes::famille) != matcheq::familles::automatique)
        ligne ("Instrument utilisé", matcheq::nomFamille (i.familleUtilisee) + " (choisi à la main)");

    if (r.depuisEtat.empty())
        ligne ("Écoute", nombre (a.secondes, 1, Arrondi::auPair) + " s de son apprises (" + nombre (r.secondesJouees, 1, Arrondi::auPair) + " s jouées)");
    else
        ligne ("Écoute", "aucune : état repris de " + texte::guillemets (nomFichier (r.depuisEtat)) + " (appris sur "
                             + nombre (a.secondes, 1, Arrondi::auPair) + " s de son)");

    const int cible = valeurChoix (processeur, matcheq::bornes::cible);
    auto* pente = &processeur.parametre (ids::pente);
    auto* amount = &processeur.parametre (ids::amount);
    const auto noms = MatchProcessor::nomsCibles();
    // A reference in force sets the noise target aside: the line names the reference instead.
    const bool reference = a.reference.presente;
    if (reference)
        ligne ("Cible", "référence " + texte::guillemets (a.reference.nom) + ", Amount " + amount->getCurrentValueAsText().toStdString());
    else
        ligne ("Cible", (cible >= 0 && cible < noms.size() ? noms[cible].toStdString() : "?")
                            + (cible == matcheq::cibles::penteLibre ? " (" + pente->getCurrentValueAsText().toStdString() + ")" : std::string())
                            + ", Amount " + amount->getCurrentValueAsText().toStdString());

    t += "  Cloches (dB à 100 %) :\n";
    for (int k = 0; k < matcheq::nbCloches; ++k)
    {
        const auto gain = k < i.cloches.nbBandes ? signe (i.cloches.gains[(size_t) k]) : std::string ("—");
        t += droite (frequence (matcheq::centreBande (k)), k % 5 == 0 ? 12 : 13) + droite (gain, 6);
        if (k % 5 == 4 || k + 1 == matcheq::nbCloches)
            t += "\n";
    }

    // The deviation is from the design's own line: the reference's when one is in force.
    const auto titreEcart = reference ? "Écart à la référence" : "Écart à la pente";
    if (i.courbe.valide)
    {
        ligne (titreEcart, nombre (ecarts.ecartAvant, 1, Arrondi::auPair) + " dB → " + nombre (ecarts.ecartApres, 1, Arrondi::auPair) + " dB (dans le cœur de l'instrument)");
        ligne ("Bosses et trous", nombre (ecarts.detailAvant, 1, Arrondi::auPair) + " dB → " + nombre (ecarts.detailApres, 1, Arrondi::auPair) + " dB");
    }
    else
    {
        ligne (titreEcart, "aucune zone utile trouvée : pas de correction");
    }
    ligne ("Erreur max des cloches", nombre (i.cloches.erreurMax, 2, Arrondi::auPair) + " dB");

    const auto& m = r.mesures;
    auto sonie = lufs (m.sonieEntree) + " → " + lufs (m.sonieSortie);
    if (std::isfinite (m.sonieEntree) && std::isfinite (m.sonieSortie))
        sonie += " (" + signe (m.sonieSortie - m.sonieEntree, 2) + " LU)";
    ligne ("Sonie intégrée", sonie);
    ligne ("Crête", decibels (m.creteEntree) + " → " + decibels (m.creteSortie)
                        + (m.ecretes > 0 ? " (" + std::to_string (m.ecretes) + " échantillons écrêtés)" : std::string()));
    if (! r.ab.empty())
        ligne ("Avant / après", nomFichier (r.ab) + " : " + nombre (dureeTour, 0, Arrondi::auPair) + " s d'original, " + nombre (dureeTour, 0, Arrondi::auPair)
                                    + " s corrigé, tour à tour (corrigé " + signe (r.gainAb, 2) + " dB : même sonie)");
    if (i.debordements > 0)
        ligne ("Attention", std::to_string (i.debordements) + " blocs perdus par la capture");
    ligne ("Temps", (r.depuisEtat.empty() ? "écoute " : "reprise ") + nombre (r.dureeEcoute, 2, Arrondi::auPair) + " s, rendu "
                        + nombre (r.dureeRendu, 2, Arrondi::auPair) + " s");
    return t;
}

juce::var Rapport::json() const
{
    const auto& i = r.instantane;
    const auto& a = i.appris;
    const auto& e = *r.entree;
    const auto& m = r.mesures;

    auto* reglages = new juce::DynamicObject();
    for (auto* rp : parametresReglables (processeur))
    {
        const auto valeur = rp->convertFrom0to1 (rp->getValue());
        if (dynamic_cast<juce::AudioParameterChoice*> (rp) != nullptr)
            reglages->setProperty (rp->getParameterID(), (int) std::lround (valeur));
        else
            reglages->setProperty (rp->getParameterID(), arrondi (valeur, 3));
    }

    juce::Array<juce::var> cloches;
    for (int k = 0; k < matcheq::nbCloches; ++k)
        cloches.add (objet ({ { "frequence", arrondi (matcheq::centreBande (k), 2) },
                              { "gain", arrondi (i.cloches.gains[(size_t) k], 3) },
                              { "active", k < i.cloches.nbBandes } }));

    auto dbfs = [] (float v) { return v > 0 ? arrondi (20.0 * std::log10 ((double) v), 2) : juce::var(); };
    const char* sources[] = { "aucune", "nom", "son" };

    std::vector<std::pair<const char*, juce::var>> champs {
        { "entree", objet ({ { "fichier", texte::utf8 (e.chemin) },
                             { "format", juce::String (e.nomFormat) },
                             { "frequence", e.frequence },
                             { "canaux", e.canaux },
                             { "bits", e.bits },
                             { "secondes", arrondi ((double) e.longueur / e.frequence, 3) } }) },
        { "sortie", objet ({ { "fichier", texte::utf8 (r.sortie) } }) },
        { "reglages", juce::var (reglages) },
        { "ecoute", objet ({ { "depuisEtat", r.depuisEtat.empty() ? juce::var() : juce::var (texte::utf8 (r.depuisEtat)) },
                             { "secondesApprises", arrondi (a.secondes, 3) },
                             { "secondesJouees", arrondi (r.secondesJouees, 3) },
                             { "debordements", i.debordements } }) },
        { "reconnaissance", objet ({ { "famille", a.reconnue },
                                     { "nom", texte::utf8 (matcheq::nomFamille (a.reconnue)) },
                                     { "source", sources[std::clamp<int> (a.source, matcheq::sources::aucune, matcheq::sources::son)] },
                                     { "confiance", arrondi (a.confiance, 3) },
                                     { "nomPiste", texte::utf8 (a.nom) },
                                     { "note", texte::utf8 (a.note) } }) },
        { "familleUtilisee", objet ({ { "famille", i.familleUtilisee },
                                      { "nom", texte::utf8 (matcheq::nomFamille (i.familleUtilisee)) },
                                      { "confiance", arrondi (i.confianceUtilisee, 3) } }) },
        { "correction", objet ({ { "valide", i.courbe.valide },
                                 { "nbBandes", i.cloches.nbBandes },
                                 { "cloches", cloches },
                                 { "erreurMax", arrondi (i.cloches.erreurMax, 3) } }) },
        { "ecart", objet ({ { "avant", arrondi (ecarts.ecartAvant) }, { "apres", arrondi (ecarts.ecartApres) } }) },
        { "detail", objet ({ { "avant", arrondi (ecarts.detailAvant) }, { "apres", arrondi (ecarts.detailApres) } }) },
        { "sonie", objet ({ { "entree", arrondi (m.sonieEntree) }, { "sortie", arrondi (m.sonieSortie) } }) },
        { "crete", objet ({ { "entree", dbfs (m.creteEntree) }, { "sortie", dbfs (m.creteSortie) }, { "ecretes", m.ecretes } }) },
        { "durees", objet ({ { "ecoute", arrondi (r.dureeEcoute) }, { "rendu", arrondi (r.dureeRendu) } }) },
    };

    // Only a run with a reference in force says so, after the settings: the report of a run
    // against a noise target keeps its fields as they were.
    if (a.reference.presente)
    {
        const auto apresReglages = std::find_if (champs.begin(), champs.end(), [] (const auto& c) {
                                       return std::string (c.first) == "reglages";
                                   })
                                   + 1;
        champs.insert (apresReglages,
                       { { "typeCible", "reference" },
                         { "reference", objet ({ { "nom", texte::utf8 (a.reference.nom) },
                                                 { "fichier", r.reference.empty() ? juce::var() : juce::var (texte::utf8 (r.reference)) },
                                                 { "secondesApprises", arrondi (a.reference.secondes, 3) } }) } });
    }
    return objet (champs);
}
