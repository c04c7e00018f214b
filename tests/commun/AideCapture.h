#pragma once

#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace aide
{
/** A host that plays much faster than real time waits here after each block while the
    worker has more than half a second of capture to take, so that the capture ring never
    overflows. The wait lasts as long as the worker makes progress, however slow the machine;
    it fails only when the worker has not taken a single frame for two minutes. Returns false
    then (the caller stops playing). */
inline bool laisserLeTravailleurSuivre (MatchProcessor& p, double frequence)
{
    auto& moteur = AccesProcesseur::moteur (p);
    auto dernierLu = matcheq::AccesMoteur::nbLus (matcheq::AccesMoteur::anneaux (moteur));
    auto dernierProgres = std::chrono::steady_clock::now();
    while (moteur.enEcoute() && matcheq::AccesMoteur::nbEcrits (matcheq::AccesMoteur::anneaux (moteur)) - matcheq::AccesMoteur::nbLus (matcheq::AccesMoteur::anneaux (moteur)) > (std::uint64_t) (frequence / 2))
    {
        if (const auto lu = matcheq::AccesMoteur::nbLus (matcheq::AccesMoteur::anneaux (moteur)); lu != dernierLu)
        {
            dernierLu = lu;
            dernierProgres = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - dernierProgres > std::chrono::seconds (120))
        {
            ADD_FAILURE() << "the worker took nothing from the capture for two minutes";
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace aide
