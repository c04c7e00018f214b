#include "Options.h"

#include "Alternance.h"
#include "Texte.h"
#include "plugin/Parametres.h"

namespace
{
/** What --help says about each parameter option: the placeholder of its value and what it does.
    Keyed by the parameter's ID; the ranges, defaults and names come from the parameter itself. */
struct Explication
{
    const char* id;
    const char* valeur;
    const char* role;
};

// Order does not matter here, as entries are found by ID. A parameter without an entry is still
// listed, with VALEUR as its placeholder and its name alone as the description.
const Explication explications[] = {
    { ids::amount, "PCT", "part de la correction appliquée (100 = la correction complète, 200 = le double)" },
    { ids::famille, "N|NOM", "l'instrument ; Auto = reconnu tout seul (le nom de la piste d'abord, puis le son)" },
    { ids::cible, "N|NOM", "le bruit visé" },
    { ids::pente, "DB", "la pente libre, au sens des analyseurs (rose = −3, blanc = 0, brun = −6) ; "
                        "ne sert qu'avec la cible Pente libre" },
};

const Explication* explication (const juce::String& id)
{
    for (const auto& e : explications)
        if (id == e.id)
            return &e;
    return nullptr;
}
} // namespace

std::string texteAide (juce::AudioProcessor& processeur)
{
    std::string t;
    // Descriptions start at column 26 and are folded at 92 columns.
    constexpr size_t marge = 26, largeur = 66;
    auto suite = [&t] (const std::string& description) {
        std::string rangee;
        auto largeurDe = [] (const std::string& s) { return (size_t) juce::String::fromUTF8 (s.c_str()).length(); };
        // French puts a space before ";", ":" and "»" and after "«": those spaces never fold,
        // and neither do those around "=".
        std::vector<std::string> mots;
        bool colle = false;
        for (const auto& mot : juce::StringArray::fromTokens (texte::utf8 (description), " ", ""))
        {
            const auto m = mot.toStdString();
            const bool ponctuation = m == ";" || m == ":" || m == "=" || m.rfind ("\xc2\xbb", 0) == 0;
            if ((ponctuation || colle) && ! mots.empty())
                mots.back() += " " + m;
            else
                mots.push_back (m);
            colle = m == "\xc2\xab" || m == "=";
        }
        for (const auto& m : mots)
        {
            if (! rangee.empty() && largeurDe (rangee) + 1 + largeurDe (m) > largeur)
            {
                t += std::string (marge, ' ') + rangee + "\n";
                rangee.clear();
            }
            rangee += (rangee.empty() ? "" : " ") + m;
        }
        t += std::string (marge, ' ') + rangee + "\n";
    };
    auto ligne = [&t, &suite] (const std::string& option, const std::string& description) {
        const std::string debut = "  " + option;
        if (debut.size() + 1 >= marge)
            t += debut + "\n";
        else
            t += debut + std::string (marge - debut.size(), ' ');
        const auto avant = t.size();
        suite (description);
        // The first folded line goes beside the option, not under it.
        if (debut.size() + 1 < marge)
            t.erase (avant, marge);
    };

    t += "nuvel : le match EQ de Nuvel, sur des fichiers audio\n"
         "\n"
         "Usage :\n"
         "  nuvel ENTRÉE -o SORTIE [options]\n"
         "  nuvel --exemple FICHIER.wav\n"
         "  nuvel --help | --version\n"
         "\n"
         "nuvel fait passer ENTRÉE dans le vrai processeur du plug-in, comme un hôte qui la jouerait :\n"
         "il écoute 20 s de son (les silences ne comptent pas ; un fichier plus court est rejoué en\n"
         "boucle), reconnaît l'instrument et conçoit la correction, puis rend tout le fichier depuis\n"
         "le début, la correction entièrement en place. SORTIE garde le format, la fréquence, le\n"
         "nombre de canaux (mono ou stéréo) et la résolution d'ENTRÉE. Un rapport court s'affiche à la fin.\n"
         "\n"
         "Fichiers :\n";
    ligne ("-o, --sortie FICHIER", "le fichier corrigé (jamais ENTRÉE elle-même)");
    ligne ("--rapport FICHIER.json", "écrit aussi le rapport complet, en JSON");
    ligne ("--ab FICHIER", "écrit aussi ENTRÉE et SORTIE tour à tour, " + texte::nombre (dureeTour, 0, texte::Arrondi::auPair)
                               + " s de chaque (ENTRÉE d'abord), à la même sonie : la correction s'entend dans "
                                 "n'importe quel lecteur");
    ligne ("--image FICHIER.png", "dessine l'éditeur du plug-in tel qu'il est à la fin");
    ligne ("--etat FICHIER", "enregistre l'état du plug-in après l'écoute (ce qu'un hôte garde dans le projet : "
                             "réglages, profil appris, courbe figée)");
    ligne ("--depuis-etat FICHIER", "part d'un état enregistré : pas d'écoute, la courbe figée est appliquée telle "
                                    "quelle (ou refaite si --famille, --cible ou --pente la changent)");
    ligne ("--reference FICHIER", "accorde ENTRÉE à un enregistrement de référence au lieu d'un bruit : son spectre, "
                                  "appris sur tout le fichier (silences exclus, 8 s de son au moins), remplace la pente "
                                  "visée ; --cible et --pente sont mises de côté. Tout format qu'ENTRÉE peut avoir, à sa "
                                  "propre fréquence ; jamais un fichier écrit");
    t += "\nPiste :\n";
    ligne ("--nom TEXTE", "le nom de piste que donnerait l'hôte (« Kick 01 », « Lead Vox »…) ; sans lui, "
                          "l'instrument se reconnaît au son");

    t += "\nRéglages (les paramètres du plug-in, mêmes identifiants, mêmes bornes) :\n";
    for (auto* p : parametresReglables (processeur))
    {
        const auto* e = explication (p->getParameterID());
        const auto option = nomOption (*p) + " " + (e != nullptr ? e->valeur : "VALEUR");
        const auto defaut = p->getText (p->getDefaultValue(), 64).toStdString();
        ligne (option, p->getName (64).toStdString() + (e != nullptr ? std::string (" : ") + e->role : std::string()));

        if (auto* choix = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            std::string rangee;
            for (int i = 0; i < choix->choices.size(); ++i)
            {
                const auto element = std::to_string (i) + " " + choix->choices[i].toStdString()
                                     + (i + 1 < choix->choices.size() ? "," : "");
                if (! rangee.empty() && juce::String::fromUTF8 ((rangee + " " + element).c_str()).length() > 62)
                {
                    suite (rangee);
                    rangee.clear();
                }
                rangee += (rangee.empty() ? "" : " ") + element;
            }
            suite (rangee + " ; défaut : " + defaut);
        }
        else
        {
            const auto& plage = p->getNormalisableRange();
            suite (bornes (*p) + (plage.interval > 0 ? ", par pas de " + texte::court (plage.interval) : std::string())
                   + " ; défaut : " + defaut);
        }
    }

    t += "\nDivers :\n";
    ligne ("--exemple FICHIER.wav", "fabrique l'exemple intégré : un petit mix d'instruments synthétisés au grave "
                                    "boueux et à la résonance dure, "
                                    "toujours le même");
    ligne ("-h, --help", "cette aide");
    ligne ("--version", "la version");
    t += "\n"
         "Codes de sortie : 0 terminé ; 1 fichier illisible, muet, non pris en charge ou impossible\n"
         "à écrire (ENTRÉE ou la référence) ; 2 ligne de commande incorrecte (option inconnue, valeur\n"
         "hors bornes, SORTIE identique à ENTRÉE ou à la référence). En cas d'échec, aucun fichier\n"
         "de sortie n'est créé ni remplacé.\n";
    return t;
}
