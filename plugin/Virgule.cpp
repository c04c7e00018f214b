#include "Virgule.h"

#include <cmath>

juce::String virgule (double valeur, int decimales, const char* moins)
{
    // Anything that the formatting would round to zero is zero, so "-0,0" never shows.
    if (std::abs (valeur) < 0.5 * std::pow (10.0, -decimales))
        valeur = 0.0;
    // The framework writes a number with 0 decimals at full precision: round it here instead.
    const juce::String chiffres = decimales <= 0 ? juce::String (std::llround (std::abs (valeur)))
                                                 : juce::String (std::abs (valeur), decimales).replaceCharacter ('.', ',');
    return valeur < 0.0 ? juce::String::fromUTF8 (moins) + chiffres : chiffres;
}
