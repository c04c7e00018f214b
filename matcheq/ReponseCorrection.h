#pragma once

#include "Enregistrements.h"
#include "Grille.h"
#include "ModeleCloche.h"

#include <algorithm>

/** The correction as it is shown: its response at an Amount, from the bell model, and the
    deviations from the target it leaves. The editor draws these and the command-line tool
    reports them, so both read them from here. */
namespace matcheq
{
/** The response (dB) at `f` of the bells of `cloches`, gains times `facteur` (the Amount
    factor, 1 = 100 %): the sum of the first `nbBandes` bells' model responses below the
    `limiteCorrection` of the design's sample rate (48 kHz when it has none), 0 from there up,
    where no bell acts. */
[[nodiscard]] inline double reponseCorrection (double f, const Cloches& cloches, double facteur) noexcept
{
    const double fs = cloches.frequence > 0.0 ? cloches.frequence : 48000.0;
    if (f >= limiteCorrection (fs))
        return 0.0;
    const int nbBandes = std::clamp (cloches.nbBandes, 0, nbCloches);
    double total = 0.0;
    for (int j = 0; j < nbBandes; ++j)
        total += reponseCloche (f, centreBande (j), (double) cloches.gains[(size_t) j] * facteur, fs);
    return total;
}

/** `reponseCorrection` at each point of the grid. */
[[nodiscard]] inline Spectre reponseCorrectionGrille (const Cloches& cloches, double facteur) noexcept
{
    Spectre reponse {};
    for (int i = 0; i < nbPoints; ++i)
        reponse[(size_t) i] = (float) reponseCorrection (frequencePoint (i), cloches, facteur);
    return reponse;
}

/** The deviation from the target and the bumps and dips left (`ecarts`), without the
    correction and with `reponse` applied; all zero when `courbe` is not valid. */
struct EcartsCorrection
{
    float ecartAvant = 0.0f, detailAvant = 0.0f;
    float ecartApres = 0.0f, detailApres = 0.0f;
};

[[nodiscard]] inline EcartsCorrection ecartsCorrection (const Courbe& courbe, const Spectre& reponse) noexcept
{
    EcartsCorrection e;
    if (courbe.valide)
    {
        ecarts (courbe, Spectre {}, e.ecartAvant, e.detailAvant);
        ecarts (courbe, reponse, e.ecartApres, e.detailApres);
    }
    return e;
}
} // namespace matcheq
