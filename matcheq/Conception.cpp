#include "Moteur.h"

// Correction design: to be written.
namespace matcheq
{
void Moteur::calculerEtPublier (double) {}
} // namespace matcheq
