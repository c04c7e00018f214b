#pragma once

#include <chrono>
#include <string>

/** A one-line progress bar on the terminal: seconds of sound toward 20 while listening, then
    the share of the file rendered. Silent when stderr is not a terminal (a pipe, a file, CI). */
class Progression
{
public:
    Progression();
    ~Progression();

    /** While listening: `secondes` of sound counted out of `objectif`. */
    void ecoute (double secondes, double objectif);

    /** While rendering: `part` of the file done, 0 to 1. */
    void rendu (double part);

    /** Clears the line, so that what follows starts clean. */
    void effacer();

private:
    void afficher (const std::string& etiquette, double part, const std::string& detail);

    bool actif;
    bool affichee = false;
    std::chrono::steady_clock::time_point dernier {};
};
