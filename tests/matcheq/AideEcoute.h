#pragma once

#include "commun/Signaux.h"
#include "matcheq/Moteur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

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
    std::unique_ptr<matcheq::Moteur> moteur = std::make_unique<matcheq::Moteur> (false);
    std::uint64_t joues = 0; ///< frames the "host" has played since the bench was built

    /** Prepares the worker for `fs` with one step, as the host's preparation would. */
    explicit Banc (double fs = 48000.0)
    {
        moteur->frequenceTravail.store (fs);
        moteur->travailler();
    }

    /** Plays `secondes` of `source` (counted from the start of the bench) in chunks of 0.1 s,
        capturing only while the worker listens, with one worker step after each chunk. */
    void jouer (double secondes, const Source& source)
    {
        auto& m = *moteur;
        const double fs = m.frequenceAnalyse;
        const auto fin = joues + (std::uint64_t) std::llround (secondes * fs);
        const auto morceau = (std::uint64_t) std::llround (0.1 * fs);
        while (joues < fin)
        {
            const auto n = std::min (morceau, fin - joues);
            if (m.ecoute.load())
            {
                auto ecrits = m.ecrits.load();
                for (std::uint64_t i = 0; i < n; ++i, ++ecrits)
                {
                    const auto [g, d] = source (joues + i);
                    m.anneauGauche[(size_t) (ecrits % matcheq::Moteur::tailleAnneau)] = g;
                    m.anneauDroit[(size_t) (ecrits % matcheq::Moteur::tailleAnneau)] = d;
                }
                m.ecrits.store (ecrits);
            }
            joues += n;
            m.travailler();
        }
    }

    matcheq::Instantane instantane()
    {
        std::lock_guard<std::mutex> garde (moteur->verrou);
        return moteur->instantane;
    }
};
} // namespace aideEcoute
