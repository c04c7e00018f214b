#pragma once

#include "matcheq/Chiffres.h"
#include "plugin/TexteUtf8.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <string>

/** How the tool writes for people: French numbers (decimal comma, the true minus sign) and
    UTF-8 text, which `juce::String`'s plain `const char*` constructor would not read. */
namespace texte
{
/** A UTF-8 literal or argument as a `juce::String`: the plug-in's own conversion. */
using textes::utf8;

/** How a half of the last digit rounds, named at each number written. */
using matcheq::Arrondi;

/** `valeur` with `decimales` decimals, a decimal comma and "−" for negatives ("−3,5"), by the
    plug-in's rule (`matcheq::ecrireNombre`); "—" for a value that is not a number. */
[[nodiscard]] inline std::string nombre (double valeur, int decimales, Arrondi arrondi)
{
    if (! std::isfinite (valeur))
        return "—";
    return matcheq::ecrireNombre (valeur, decimales, arrondi, matcheq::moinsTypographique);
}

/** A whole number with its thousands apart, as French writes them: "48 000". */
[[nodiscard]] inline std::string entier (long long valeur)
{
    auto chiffres = std::to_string (valeur < 0 ? -valeur : valeur);
    for (auto i = (long long) chiffres.size() - 3; i > 0; i -= 3)
        chiffres.insert ((size_t) i, " ");
    return valeur < 0 ? matcheq::moinsTypographique + chiffres : chiffres;
}

/** The shortest form of a value set by a parameter (no trailing zeros): "0,1", "−9", "200". */
[[nodiscard]] inline std::string court (double valeur)
{
    auto s = nombre (valeur, 3, Arrondi::auPair);
    if (s.find (',') != std::string::npos)
    {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == ',')
            s.pop_back();
    }
    return s;
}

/** « texte »: French quotes, a space inside each. */
[[nodiscard]] inline std::string guillemets (const std::string& s)
{
    return "\xc2\xab " + s + " \xc2\xbb";
}
} // namespace texte
