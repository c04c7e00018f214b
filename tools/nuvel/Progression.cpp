/*
 * Draws a progress bar on stderr by rewriting a single line. Both public updates go through
 * afficher, which limits the rate and remembers whether a bar is showing, so that effacer and the
 * destructor erase only what was drawn.
 */
#include "Progression.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

Progression::Progression() : actif (::isatty (STDERR_FILENO) == 1) {}

Progression::~Progression()
{
    effacer();
}

void Progression::ecoute (double secondes, double objectif)
{
    // `objectif` is a divisor and must not be zero. Both labels are ten characters wide, which
    // keeps the bars aligned.
    afficher ("J'écoute… ", secondes / objectif,
              std::to_string ((int) std::max (0.0, secondes)) + " / " + std::to_string ((int) objectif) + " s de son");
}

void Progression::rendu (double part)
{
    afficher ("Rendu…    ", part, std::to_string ((int) (100.0 * std::clamp (part, 0.0, 1.0))) + " %");
}

void Progression::afficher (const std::string& etiquette, double part, const std::string& detail)
{
    if (! actif)
        return;
    // Ten redraws a second are plenty, and keep a slow terminal out of the measured time.
    const auto maintenant = std::chrono::steady_clock::now();
    // The first draw, or one after effacer, passes at once.
    if (affichee && maintenant - dernier < std::chrono::milliseconds (100))
        return;
    dernier = maintenant;

    constexpr int largeur = 30;
    // Rounded down: 0.99 fills 29 blocks of 30.
    const int pleins = (int) (largeur * std::clamp (part, 0.0, 1.0));
    std::string barre;
    for (int i = 0; i < largeur; ++i)
        barre += i < pleins ? "\xe2\x96\x88" : "\xe2\x96\x91"; // █ and ░
    std::fprintf (stderr, "\r%s%s %s\x1b[K", etiquette.c_str(), barre.c_str(), detail.c_str());
    std::fflush (stderr);
    affichee = true;
}

void Progression::effacer()
{
    if (actif && affichee)
    {
        std::fputs ("\r\x1b[K", stderr);
        std::fflush (stderr);
    }
    affichee = false;
}
