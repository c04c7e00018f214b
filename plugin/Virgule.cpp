#include "Virgule.h"

juce::String virgule (double valeur, int decimales, matcheq::Arrondi arrondi, const char* moins)
{
    return juce::String::fromUTF8 (matcheq::ecrireNombre (valeur, decimales, arrondi, moins).c_str());
}
