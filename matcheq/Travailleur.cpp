#include "Moteur.h"

// Listening worker: to be written.
namespace matcheq
{
bool Moteur::travailler() { return false; }
void Moteur::publierInstantane (bool) {}
} // namespace matcheq
