#pragma once

#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"
#include "matcheq/Moteur.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** Small helpers shared by the real-time tests: an engine without its worker, a repeatable
    noise source and the publication of a hand-off block from plain arrays. */
namespace aide
{
using Gains = std::array<float, matcheq::nbCloches>;
using Table = std::array<float, matcheq::nbCompensations>;

/** Repeatable white noise in [−0.5, 0.5). */
struct Bruit
{
    kit::Alea alea;
    float operator()() noexcept { return alea.blancf(); }
    std::vector<float> bloc (int n)
    {
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = (*this)();
        return v;
    }
};

/** An engine with no worker thread, so that tests drive every side of it themselves. */
inline std::unique_ptr<matcheq::Moteur> moteur (double frequence = 48000.0)
{
    auto m = matcheq::AccesMoteur::nouveauSansTravailleur();
    m->preparer (frequence);
    return m;
}

/** Gains alternating +g / −g dB on every band. */
inline Gains alternes (float g)
{
    Gains gains {};
    for (int i = 0; i < matcheq::nbCloches; ++i)
        gains[(size_t) i] = i % 2 == 0 ? g : -g;
    return gains;
}

/** A compensation table that falls linearly by `pente` dB per unit of Amount factor. */
inline Table compensationLineaire (float pente)
{
    Table t {};
    for (int e = 0; e < matcheq::nbCompensations; ++e)
        t[(size_t) e] = pente * (float) e / 32.0f;
    return t;
}

inline void publier (matcheq::Moteur& m, const Gains& gains, const Table& compensation = {},
                     float duree = 0.0f, int nbBandes = matcheq::nbCloches)
{
    matcheq::AccesMoteur::transmission (m).publier (gains.data(), compensation.data(), duree, nbBandes);
}

/** Runs a stereo buffer through `traiter` in blocks of `taille` samples. */
inline void traiter (matcheq::Moteur& m, std::vector<float>& g, std::vector<float>& d, int taille,
                     float amount = 1.0f, bool bypass = false)
{
    for (size_t debut = 0; debut < g.size(); debut += (size_t) taille)
    {
        const int n = (int) std::min<size_t> ((size_t) taille, g.size() - debut);
        float* canaux[2] = { g.data() + debut, d.data() + debut };
        m.traiter (canaux, 2, n, amount, bypass);
    }
}

/** Runs `n` samples of silence, e.g. to let smoothers and fades move. */
inline void avancer (matcheq::Moteur& m, int n, float amount = 1.0f, bool bypass = false, int taille = 32)
{
    std::vector<float> g ((size_t) n, 0.0f), d ((size_t) n, 0.0f);
    traiter (m, g, d, taille, amount, bypass);
}
} // namespace aide
