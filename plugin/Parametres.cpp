#include "Parametres.h"

#include "PluginProcessor.h"
#include "TexteUtf8.h"
#include "Virgule.h"
#include "matcheq/Cibles.h"
#include "matcheq/Familles.h"

#include <cmath>

// The parameters as the host sees them: their layout (IDs, names, ranges, defaults) and the
// texts of their values.

namespace textes
{
juce::String amountEnTexte (float valeur)
{
    return virgule (valeur, 0, matcheq::Arrondi::auPair) + " %";
}

float amountDepuisTexte (const juce::String& texte)
{
    // "12,5 %" becomes "12.5"; text without a digit reads as 0 before the clamp.
    const auto nombre = texte.retainCharacters ("0123456789.,").replaceCharacter (',', '.');
    return juce::jlimit (matcheq::bornes::amount.min, matcheq::bornes::amount.max, (float) nombre.getDoubleValue());
}

juce::String penteEnTexte (float valeur)
{
    return virgule (valeur, 1, matcheq::Arrondi::auPair) + " dB/oct";
}
} // namespace textes

juce::AudioProcessorValueTreeState::ParameterLayout MatchProcessor::reglages()
{
    using namespace juce;
    namespace bornes = matcheq::bornes;
    AudioProcessorValueTreeState::ParameterLayout layout;

    const auto plage = [] (const matcheq::BornesParametre& b) { return NormalisableRange<float> (b.min, b.max, b.pas); };

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { ids::amount, 1 }, "Amount", plage (bornes::amount), bornes::amount.defaut,
        AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float v, int) { return textes::amountEnTexte (v); })
            .withValueFromStringFunction ([] (const String& t) { return textes::amountDepuisTexte (t); })));

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { ids::bypass, 1 }, "Bypass", bornes::bypass.defaut != 0.0f));

    StringArray nomsFamilles;
    // Both bounds are inclusive, so the table needs an entry at `max`. A choice's value is its
    // position in this list, which matches the table index only while `min` is 0.
    for (int f = (int) bornes::famille.min; f <= (int) bornes::famille.max; ++f)
        nomsFamilles.add (textes::utf8 (matcheq::familles::table[f].nom));
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ids::famille, 1 }, "Famille", nomsFamilles,
                                                        (int) bornes::famille.defaut));

    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { ids::cible, 1 }, "Cible", nomsCibles(),
                                                        (int) bornes::cible.defaut));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { ids::pente, 1 }, "Pente", plage (bornes::pente), bornes::pente.defaut,
        AudioParameterFloatAttributes()
            .withLabel ("dB/oct")
            .withStringFromValueFunction ([] (float v, int) { return textes::penteEnTexte (v); })));

    return layout;
}

juce::StringArray MatchProcessor::nomsCibles()
{
    juce::StringArray noms;
    // Table order sets the choice indices: reordering entries changes which target an existing
    // index selects.
    for (const auto& cible : matcheq::cibles::table)
        noms.add (textes::utf8 (cible.nom));
    return noms;
}
