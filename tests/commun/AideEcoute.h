#pragma once

#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"
#include "matcheq/Moteur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

/** Drives the listening worker by hand: captured audio goes straight into the rings, as the
    audio thread would put it there, and each worker step is called in turn. No thread, no
    sleeping: the same input always gives the same run. */
namespace aideEcoute
{
/** Left and right sample of captured frame n. */
using Source = std::function<std::pair<float, float> (std::uint64_t)>;

inline Source ton (double frequence, double amplitude, double fs = 48000.0)
{
    return [=] (std::uint64_t n) {
        const auto x = (float) kit::sinus (frequence, amplitude, fs, (double) n);
        return std::make_pair (x, x);
    };
}

inline Source silence()
{
    return [] (std::uint64_t) { return std::make_pair (0.0f, 0.0f); };
}

struct Banc
{
    std::unique_ptr<matcheq::Moteur> moteur = matcheq::AccesMoteur::nouveauSansTravailleur();
    std::uint64_t joues = 0; ///< frames the "host" has played since the bench was built

    /** Prepares the worker for `fs` with one step, as the host's preparation would. */
    explicit Banc (double fs = 48000.0)
    {
        matcheq::AccesMoteur::consignes (*moteur).poserFrequence (fs);
        matcheq::AccesMoteur::travailleur (*moteur).travailler();
    }

    /** Plays `secondes` of `source` (counted from the start of the bench) in chunks of 0.1 s,
        capturing only while the worker listens, with one worker step after each chunk. */
    void jouer (double secondes, const Source& source)
    {
        auto& m = *moteur;
        const double fs = matcheq::AccesMoteur::analyseEnCours (matcheq::AccesMoteur::travailleur (m)).frequence();
        const auto fin = joues + (std::uint64_t) std::llround (secondes * fs);
        const auto morceau = (std::uint64_t) std::llround (0.1 * fs);
        while (joues < fin)
        {
            const auto n = std::min (morceau, fin - joues);
            if (m.enEcoute())
            {
                gauche.resize ((size_t) n);
                droite.resize ((size_t) n);
                for (std::uint64_t i = 0; i < n; ++i)
                    std::tie (gauche[(size_t) i], droite[(size_t) i]) = source (joues + i);
                matcheq::AccesMoteur::anneaux (m).ecrire (gauche.data(), droite.data(), (int) n);
            }
            joues += n;
            matcheq::AccesMoteur::travailleur (m).travailler();
        }
    }

    matcheq::Instantane instantane() { return moteur->copierInstantane(); }

    /** The worker's analysis, as the last step left it. */
    const matcheq::Analyse& analyse() { return matcheq::AccesMoteur::analyseEnCours (matcheq::AccesMoteur::travailleur (*moteur)); }

private:
    std::vector<float> gauche, droite; ///< one chunk on its way into the rings
};
} // namespace aideEcoute
