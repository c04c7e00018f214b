#include "PluginEditor.h"

#include "Palette.h"
#include "matcheq/Durees.h"
#include "matcheq/Reconnaissance.h"
#include "plugin/Parametres.h"
#include "plugin/TexteUtf8.h"
#include "plugin/Virgule.h"

#include <cmath>

// What the editor tells the user in words: what the plug-in is doing, which instrument it
// corrects for, and one line of detail. Rebuilt whole at every refresh tick.

namespace
{
using textes::utf8;

/** Seconds of sound of a full listen, as the status line counts them. */
constexpr int dureeEcoute = (int) matcheq::durees::ecoute;

/** Nearest integer, halves to even, as plain decimal digits. */
juce::String arrondi (double valeur)
{
    if (! std::isfinite (valeur))
        return "0";
    return virgule (juce::jlimit (-1.0e15, 1.0e15, valeur), 0, matcheq::Arrondi::auPair);
}

/** "7 / 20 s de son": the seconds heard, truncated toward zero. */
juce::String compte (double secondes)
{
    // Truncating means a second is shown only once it is complete: 7.9 counts as 7.
    const long long entieres = std::isfinite (secondes) ? (long long) juce::jlimit (-1.0e15, 1.0e15, secondes) : 0;
    return juce::String (entieres) + " / " + juce::String (dureeEcoute) + " s de son";
}

} // namespace

void MatchEditor::Contenu::textes()
{
    const Palette& pal = *paletteActuelle;
    const matcheq::Instantane& inst = vue.instantane;
    const bool ecoute = processeur.lectureMoteur().enEcoute();
    const double s = inst.secondesSon;

    progressionEtat = -1.0f;
    if (vue.bypass)
    {
        texteEtat = utf8 ("BYPASS · le son d'origine, même volume");
        couleurEtat = pal.rose;
    }
    else if (chargement.enCours())
    {
        texteEtat = utf8 ("J'APPRENDS LA RÉFÉRENCE… « ") + chargement.nom() + utf8 (" »");
        couleurEtat = pal.ambre;
        progressionEtat = chargement.progression();
    }
    else if (refusAffiche())
    {
        texteEtat = utf8 ("RÉFÉRENCE REFUSÉE · rien n'a changé");
        couleurEtat = pal.rose;
    }
    else if (ecoute && (inst.reecoute || s >= 0.05))
    {
        texteEtat = utf8 (inst.reecoute ? "JE RÉÉCOUTE… " : "J'ÉCOUTE… ") + compte (s);
        couleurEtat = pal.ambre;
        progressionEtat = (float) (s / dureeEcoute);
    }
    else if (ecoute || ! vue.courbePrete)
    {
        texteEtat = utf8 ("EN ATTENTE DU SON · lance la lecture");
        couleurEtat = pal.texteDiscret;
    }
    else if (vue.fondu < 0.999f)
    {
        texteEtat = utf8 ("JE POSE LA COURBE…");
        couleurEtat = pal.vert;
        progressionEtat = vue.fondu;
    }
    else
    {
        texteEtat = utf8 ("APPLIQUÉ · courbe figée");
        couleurEtat = pal.vertApplique;
    }

    const matcheq::Appris& appris = inst.appris;
    if (! appris.appris)
    {
        texteInstrument = inst.nomPiste.empty() ? utf8 ("Piste sans nom")
                                                : utf8 ("Piste « ") + utf8 (inst.nomPiste.c_str()) + utf8 (" »");
        texteDetail = utf8 ("Je reconnaîtrai l'instrument à la fin de l'écoute (le nom de la piste d'abord, "
                            "puis le son). Les silences ne comptent pas.");
        detailReference();
        return;
    }

    const juce::String famille = utf8 (matcheq::nomFamille (inst.familleUtilisee).c_str());
    if (choix (matcheq::bornes::famille) != matcheq::familles::automatique)
        texteInstrument = utf8 ("Instrument choisi à la main : ") + famille;
    else if (appris.source == matcheq::sources::nom)
        texteInstrument = utf8 ("Reconnu : ") + famille + utf8 (" — ")
                          + utf8 (matcheq::motsReconnaissance::dapresNom (appris.nom).c_str());
    else
        texteInstrument = utf8 ("Reconnu au son : ") + famille + " ("
                          + utf8 (matcheq::motsReconnaissance::confiance (inst.confianceUtilisee).c_str()) + ")";

    if (inst.reecoute)
        texteDetail = utf8 ("Je réécoute : l'ancienne courbe reste en place, la nouvelle arrivera en fondu.");
    else if (! appris.note.empty())
        texteDetail = utf8 (appris.note.c_str());
    else
        texteDetail = "Appris sur " + arrondi (appris.secondes)
                      + utf8 (" s de son. La courbe est figée et enregistrée dans le projet ; « Réécouter » la refait.");
    detailReference();
}

void MatchEditor::Contenu::detailReference()
{
    // While a reference is learned, or just after one was refused, the detail line says so.
    if (chargement.enCours())
        texteDetail = utf8 ("J'apprends le spectre de « ") + chargement.nom()
                      + utf8 (" » (les silences ne comptent pas) ; la courbe le visera ensuite, en fondu.");
    else if (refusAffiche())
        texteDetail = utf8 ("« ") + nomRefuse + utf8 (" » : ") + raisonRefus + utf8 (". La courbe garde sa cible d'avant.");
}
