#include "Virgule.h"

#include <cmath>

juce::String virgule (float valeur, int decimales)
{
    // Anything that the formatting would round to zero is zero, so "-0,0" never shows.
    if (std::abs (valeur) < 0.5 * std::pow (10.0, -decimales))
        valeur = 0.0f;
    return juce::String (valeur, decimales).replaceCharacter ('.', ',');
}
