#pragma once

#include <string>

/** How Nuvel writes a number for people, in French: one rule for the plug-in's parameter texts,
    the editor's lines and readouts, the engine's words and the command-line tool. */
namespace matcheq
{
/** What a half of the last digit written becomes. Each text says which one it uses. */
enum class Arrondi
{
    auPair,     ///< the even neighbour: 12,5 → 12, 13,5 → 14, 31,25 → 31,2 at one decimal
    loinDeZero, ///< away from zero: 12,5 → 13, −0,5 → −1
};

/** The typographic minus sign "−" (U+2212) in UTF-8, where a text is set for reading; parameter
    texts and readouts use the plain "-". */
inline constexpr const char* moinsTypographique = "\xe2\x88\x92";

/** `valeur` with `decimales` decimals (a whole number when 0 or fewer) and a decimal comma
    ("2,3"), the digits those of the value's nearest decimal number, a half rounded as `arrondi`
    says, and `moins` before a negative value. A value that rounds to zero is written as zero,
    never "-0". */
[[nodiscard]] std::string ecrireNombre (double valeur, int decimales, Arrondi arrondi, const char* moins);
} // namespace matcheq
