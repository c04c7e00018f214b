#pragma once

#include <juce_core/juce_core.h>

/** The parameter IDs, shared by the processor, the saved state, the editor and the tools. */
namespace ids
{
inline constexpr const char* amount = "amount";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* famille = "famille";
inline constexpr const char* cible = "cible";
inline constexpr const char* pente = "pente";
} // namespace ids

/** Value-to-text and text-to-value conversions of the parameters that have their own. */
namespace textes
{
/** "50 %": the value rounded to an integer, ties to even. */
juce::String amountEnTexte (float valeur);
/** Keeps digits, points and commas, reads the leading number, clamps to 0..200. */
float amountDepuisTexte (const juce::String& texte);
/** "-3,0 dB/oct": one decimal, with a decimal comma. */
juce::String penteEnTexte (float valeur);
} // namespace textes
