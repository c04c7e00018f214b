#pragma once

#include "matcheq/BornesParametres.h"

#include <juce_core/juce_core.h>

#include <string>

// The host's parameters: their IDs here, their ranges in matcheq/BornesParametres.h (the
// engine reads them too), their layout (`MatchProcessor::reglages`) and the texts of their
// values in Parametres.cpp.

/** The parameter IDs, shared by the processor, the saved state, the editor and the tools. */
namespace ids
{
inline constexpr const char* amount = matcheq::bornes::amount.id;
inline constexpr const char* bypass = matcheq::bornes::bypass.id;
inline constexpr const char* famille = matcheq::bornes::famille.id;
inline constexpr const char* cible = matcheq::bornes::cible.id;
inline constexpr const char* pente = matcheq::bornes::pente.id;
} // namespace ids

/** Value-to-text and text-to-value conversions of the parameters that have their own. */
namespace textes
{
/** "50 %": the value rounded to an integer, ties to even. */
juce::String amountEnTexte (float valeur);
/** Keeps digits, points and commas, reads the leading number, clamps to the range of "amount". */
float amountDepuisTexte (const juce::String& texte);
/** "-3,0 dB/oct": one decimal, with a decimal comma. */
juce::String penteEnTexte (float valeur);

/** A track name or a note as the plug-in keeps it, from the host or from a saved state: cut to
    256 characters (no real one is longer, and both are copied and laid out at every refresh of
    the editor). The cut falls between characters, so the text stays valid UTF-8. */
inline std::string texteBorne (const juce::String& texte)
{
    constexpr int caracteresMax = 256;
    return texte.substring (0, caracteresMax).toStdString();
}
} // namespace textes
