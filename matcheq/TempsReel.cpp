#include "Moteur.h"

// Real-time equaliser and capture: to be written.
namespace matcheq
{
void Moteur::initialiserTempsReel() noexcept {}
void Moteur::traiter (float* const*, int, int, float, bool) noexcept {}
void Moteur::preparer (double fs) noexcept { frequence = fs > 1000.0 ? fs : 48000.0; frequenceTravail.store (frequence); }
void Moteur::reinitialiserFiltres() noexcept {}
void Moteur::publierGains (const float*, const float*, float, int) noexcept {}
} // namespace matcheq
