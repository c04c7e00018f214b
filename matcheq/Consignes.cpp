#include "Consignes.h"
#include "BornesParametres.h"

#include <algorithm>
#include <cmath>

namespace matcheq
{
namespace
{
/** Raw parameter value, or the fallback while the processor has not handed its pointer over
    (or the value is not a number). */
double lireValeur (const std::atomic<std::atomic<float>*>& pointeur, double parDefaut) noexcept
{
    const std::atomic<float>* valeur = pointeur.load (std::memory_order_acquire);
    if (valeur == nullptr)
        return parDefaut;
    const double v = valeur->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : parDefaut;
}
} // namespace

void Consignes::poserSources (std::atomic<float>* famille, std::atomic<float>* cible, std::atomic<float>* pente) noexcept
{
    // The three pointers are published separately, so a concurrent lireReglages can mix host
    // values with defaults.
    valeurFamille.store (famille);
    valeurCible.store (cible);
    valeurPente.store (pente);
}

void Consignes::lireReglages (int& famille, int& cible, float& pente) const noexcept
{
    famille = bornes::choixBorne (lireValeur (valeurFamille, bornes::famille.defaut), bornes::famille);
    cible = bornes::choixBorne (lireValeur (valeurCible, bornes::cible.defaut), bornes::cible);
    pente = (float) std::clamp (lireValeur (valeurPente, bornes::pente.defaut), (double) bornes::pente.min, (double) bornes::pente.max);
}
} // namespace matcheq
