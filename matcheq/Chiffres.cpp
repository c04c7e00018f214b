#include "Chiffres.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace matcheq
{
std::string ecrireNombre (double valeur, int decimales, Arrondi arrondi, const char* moins)
{
    // Anything that the formatting would round to zero is zero, so "-0,0" never shows.
    if (std::abs (valeur) < 0.5 * std::pow (10.0, -decimales))
        valeur = 0.0;
    const int chiffres = std::max (decimales, 0);
    double grandeur = std::abs (valeur);
    // The stream writes the nearest digits, a half to the even neighbour. A double lies exactly
    // halfway at `chiffres` decimals when it is m / 2^(chiffres + 1) with m odd; away from zero,
    // the next double up rounds where that half must go.
    if (arrondi == Arrondi::loinDeZero && std::fmod (std::ldexp (grandeur, chiffres + 1), 2.0) == 1.0)
        grandeur = std::nextafter (grandeur, HUGE_VAL);

    std::ostringstream flux;
    flux.imbue (std::locale::classic());
    flux << std::fixed << std::setprecision (chiffres) << grandeur;
    std::string texte = flux.str();
    std::replace (texte.begin(), texte.end(), '.', ',');
    const bool nul = texte.find_first_not_of ("0,") == std::string::npos;
    return valeur < 0.0 && ! nul ? moins + texte : texte;
}
} // namespace matcheq
