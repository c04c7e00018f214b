#include "Options.h"

#include "Echec.h"
#include "Texte.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
[[noreturn]] void refuser (const std::string& message)
{
    throw Echec (Echec::usage, message);
}

/** A whole number or decimal, with a point or a comma; nothing else around it. */
std::optional<double> lireNombre (const std::string& texte)
{
    std::string s = texte;
    for (auto& c : s)
        if (c == ',')
            c = '.';
    // The true minus sign, as the help prints it, reads like "-".
    const std::string moins = matcheq::moinsTypographique;
    if (s.rfind (moins, 0) == 0)
        s = "-" + s.substr (moins.size());
    if (s.empty() || std::isspace ((unsigned char) s.front()))
        return std::nullopt;
    errno = 0;
    char* fin = nullptr;
    const double v = std::strtod (s.c_str(), &fin);
    if (errno != 0 || fin != s.c_str() + s.size() || ! std::isfinite (v))
        return std::nullopt;
    return v;
}

// Returns the plain value, not the normalised one; for a choice that is the index as a float.
float lireValeur (juce::RangedAudioParameter& p, const std::string& brut)
{
    const auto option = nomOption (p);
    const auto& plage = p.getNormalisableRange();

    if (auto* choix = dynamic_cast<juce::AudioParameterChoice*> (&p))
    {
        // A number is taken as an index before any name is compared. With three choices, "2" gives
        // 2, while "3" and "1,5" are refused rather than tried as names.
        const auto v = lireNombre (brut);
        if (v.has_value())
        {
            if (*v != std::floor (*v) || *v < 0 || *v >= choix->choices.size())
                refuser ("valeur hors bornes pour " + option + " : " + brut + " (un numéro de 0 à "
                         + std::to_string (choix->choices.size() - 1) + ", ou un nom)");
            return (float) *v;
        }
        const auto nom = texte::utf8 (brut).trim();
        for (int i = 0; i < choix->choices.size(); ++i)
            if (choix->choices[i].equalsIgnoreCase (nom))
                return (float) i;
        refuser ("valeur inconnue pour " + option + " : " + texte::guillemets (brut) + " (voir nuvel --help)");
    }

    const auto v = lireNombre (brut);
    if (! v.has_value())
        refuser ("valeur illisible pour " + option + " : " + texte::guillemets (brut) + " (un nombre "
                 + bornes (p) + " est attendu)");
    // Both ends of the range are accepted.
    if (*v < plage.start || *v > plage.end)
        refuser ("valeur hors bornes pour " + option + " : " + brut + " (" + bornes (p) + ")");
    return (float) *v;
}

/** "--cle=valeur" splits into its two halves; anything else is left whole. */
std::pair<std::string, std::optional<std::string>> separer (const std::string& argument)
{
    // Cuts at the first "=", so "--nom=a=b" gives "--nom" and "a=b". A short option is not cut:
    // "-o=x" stays whole and ends as an unknown option.
    const auto egal = argument.find ('=');
    if (argument.rfind ("--", 0) == 0 && egal != std::string::npos)
        return { argument.substr (0, egal), argument.substr (egal + 1) };
    return { argument, std::nullopt };
}
} // namespace

// The cast leaves out parameters that have no range. Both lireOptions and the JSON report use this
// list, so they cover the same parameters.
std::vector<juce::RangedAudioParameter*> parametresReglables (juce::AudioProcessor& p)
{
    std::vector<juce::RangedAudioParameter*> liste;
    for (auto* brut : p.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (brut))
            if (brut != p.getBypassParameter())
                liste.push_back (r);
    return liste;
}

std::string nomOption (const juce::RangedAudioParameter& p)
{
    return "--" + p.getParameterID().toStdString();
}

std::string bornes (const juce::RangedAudioParameter& p)
{
    const auto& plage = p.getNormalisableRange();
    auto s = "de " + texte::court (plage.start) + " à " + texte::court (plage.end);
    if (p.getLabel().isNotEmpty())
        s += " " + p.getLabel().toStdString();
    return s;
}

Options lireOptions (int argc, const char* const* argv, juce::AudioProcessor& processeur)
{
    Options o;
    const auto reglables = parametresReglables (processeur);
    bool finOptions = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        if (finOptions || argument == "-" || argument.empty() || argument[0] != '-')
        {
            if (! o.entree.empty())
                refuser ("un seul fichier d'entrée à la fois (" + texte::guillemets (o.entree) + " puis "
                         + texte::guillemets (argument) + ")");
            if (argument.empty())
                refuser ("le nom du fichier d'entrée est vide");
            o.entree = argument;
            continue;
        }
        if (argument == "--")
        {
            finOptions = true;
            continue;
        }

        auto [cle, valeurJointe] = separer (argument);

        if (cle == "-h" || cle == "--help" || cle == "--aide")
        {
            o.aide = true;
            continue;
        }
        if (cle == "--version")
        {
            o.version = true;
            continue;
        }

        // Every other option takes a value: joined by "=" or in the next argument.
        auto valeur = [&]() -> std::string {
            if (valeurJointe.has_value())
                return *valeurJointe;
            if (i + 1 >= argc)
                refuser ("il manque la valeur de " + cle);
            return argv[++i];
        };
        auto fichier = [&] (std::string& destination) {
            if (! destination.empty())
                refuser (cle + " est donnée deux fois");
            destination = valeur();
            if (destination.empty())
                refuser ("le nom de fichier de " + cle + " est vide");
        };

        if (cle == "-o" || cle == "--sortie")
            fichier (o.sortie);
        else if (cle == "--etat")
            fichier (o.etat);
        else if (cle == "--depuis-etat")
            fichier (o.depuisEtat);
        else if (cle == "--image")
            fichier (o.image);
        else if (cle == "--rapport")
            fichier (o.rapport);
        else if (cle == "--ab")
            fichier (o.ab);
        else if (cle == "--exemple")
            fichier (o.exemple);
        else if (cle == "--reference")
            fichier (o.reference);
        else if (cle == "--nom")
        {
            if (o.nom.has_value())
                refuser ("--nom est donnée deux fois");
            o.nom = valeur();
        }
        else
        {
            juce::RangedAudioParameter* cible = nullptr;
            for (auto* p : reglables)
                if (nomOption (*p) == cle)
                    cible = p;
            if (cible == nullptr)
                refuser ("option inconnue : " + cle);
            for (const auto& [deja, v] : o.reglages)
                if (deja == cible)
                    refuser (cle + " est donnée deux fois");
            o.reglages.emplace_back (cible, lireValeur (*cible, valeur()));
        }
    }

    if (o.aide || o.version)
        return o;

    if (! o.exemple.empty())
    {
        if (! o.entree.empty() || ! o.sortie.empty() || o.nom.has_value() || ! o.reglages.empty() || ! o.etat.empty()
            || ! o.depuisEtat.empty() || ! o.image.empty() || ! o.rapport.empty() || ! o.ab.empty() || ! o.reference.empty())
            refuser ("--exemple s'emploie seul : nuvel --exemple FICHIER.wav");
        return o;
    }

    if (o.entree.empty())
        refuser ("il manque le fichier d'entrée : nuvel ENTRÉE -o SORTIE");
    if (o.sortie.empty())
        refuser ("il manque la sortie : nuvel ENTRÉE -o SORTIE");
    return o;
}
