/*
 * Equalises a block in place, chunk by chunk. Each block first picks up a newly published
 * correction, which starts a fade from the gains in force. For each chunk, the fade position, the
 * smoothed amount and the bypass ramp combine into one gain per active band, and coefficients are
 * recomputed only where that gain changed. Steady chunks are queued for a shared kernel call,
 * while a chunk with a moving gain gets a call of its own. The loudness compensation follows the
 * same fade and factor, and is applied to the bells' output.
 */
#include "TempsReel.h"
#include "BornesParametres.h"

#include <algorithm>
#include <cmath>

// The real-time equaliser: hand-off of a new correction, the chain of bells and the
// loudness compensation. Nothing here locks, allocates or waits. The bells themselves run in
// `noyau` (NoyauCloches.h); this file moves everything that changes once per chunk.

namespace matcheq
{
namespace
{
// Time constant, in seconds, of each of the two cascaded smoothers of the amount.
constexpr double constanteAmount = 0.025;
constexpr double dureeBypass = 0.03;

// Eases a position from 0 to 1 with zero slope at both ends: 0.25 gives 2.5 × 0.0625 = 0.156, and
// 0.5 stays 0.5.
double lisse (double p) noexcept { return (3.0 - 2.0 * p) * p * p; }

void poser (double (&voies)[bandesAlignees][2], int i, double valeur) noexcept
{
    voies[i][0] = voies[i][1] = valeur;
}

/** Loudness compensation of one chunk: ramped from `depuis` when it moved, else constant. */
void compenser (float* y, int m, double l, double depuis) noexcept
{
    if (l != depuis)
    {
        // Sample j takes (j + 1) / m of the way, so the last one reaches `l` and the next chunk
        // continues without a step: from 1 to 2 over 4 samples, the factors are 1.25, 1.5, 1.75
        // and 2.
        for (int j = 0; j < m; ++j)
            y[j] = (float) (y[j] * (depuis + (j + 1) * (l - depuis) / m));
    }
    else if (l != 1.0)
    {
        for (int j = 0; j < m; ++j)
            y[j] = (float) (y[j] * l);
    }
}

/** Writes a band's coefficients into the kernel's lanes. */
void poserCoefs (PlanCloches& plan, int i, const CoefsCloche& c) noexcept
{
    poser (plan.a1, i, c.a1);
    poser (plan.a2, i, c.a2);
    poser (plan.a3, i, c.a3);
    poser (plan.m1, i, c.m1);
    poser (plan.k, i, c.k);
}
} // namespace

EgaliseurTempsReel::EgaliseurTempsReel() noexcept
{
    // The published count, the applied gains and the plan must be set before `preparer` runs,
    // since it reads the first two and writes into the third.
    bandesPubliees = 0;
    bandesActives = 0;
    for (int i = 0; i < nbCloches; ++i)
    {
        gainsAppliques[i] = 0.0f;
        coefsPrecedents[i] = Coefs {};
    }
    plan = PlanCloches {};
    for (int i = 0; i < bandesAlignees; ++i)
        poserCoefs (plan, i, Coefs {}); // padding bands: finite, never run
    preparer (48000.0);

    generationLue = 0;
    gainsRecus = false;
    std::fill (std::begin (gainsDepart), std::end (gainsDepart), 0.0f);
    std::fill (std::begin (gainsCible), std::end (gainsCible), 0.0f);
    std::fill (std::begin (compensationDepart), std::end (compensationDepart), 0.0f);
    std::fill (std::begin (compensationCible), std::end (compensationCible), 0.0f);
    fonduDuree = fonduEcoule = 0.0;
    // A negative amount marks the smoother as unset: the first chunk then takes the requested
    // amount directly instead of ramping up to it.
    amountIntermediaire = amountLisse = -1.0;
    rampeBypass = 1.0;
    compensationLineaire = 1.0;
}

double EgaliseurTempsReel::preparer (double frequenceEchantillonnage) noexcept
{
    frequence = frequenceUtilisable (frequenceEchantillonnage);
    bandesUtilisables = compterBandes (frequence);
    bandesActives = std::min (bandesUtilisables, bandesPubliees);
    for (int i = 0; i < nbCloches; ++i)
    {
        tangentes[i] = tangenteCloche (centreBande (i), frequence);
        // Rebuilt from the gains last applied, for inactive bands too, so `coefs` keeps matching
        // `gainsAppliques` and a later comparison of gains alone tells whether a band needs new
        // coefficients.
        coefs[i] = coefsCloche (tangentes[i], gainsAppliques[i]);
        poserCoefs (plan, i, coefs[i]);
        poser (plan.g, i, tangentes[i]);
    }
    reinitialiserFiltres();
    gainsFiges = false;
    return frequence;
}

void EgaliseurTempsReel::reinitialiserFiltres() noexcept
{
    // Drops only the bells' past signal; gains, fade and amount carry on where they were.
    etats = MemoiresCloches {};
}

void EgaliseurTempsReel::lireGains (const TransmissionGains& transmission) noexcept
{
    const int g = transmission.lire (generationLue, recus);
    // An unchanged generation leaves the running fade alone.
    if (g == generationLue)
        return;
    const float* const gains = recus.gains;
    const float* const compensation = recus.compensation;
    const float duree = recus.dureeFondu;
    const int nbBandes = recus.nbBandes;

    // The new fade starts where the running one stands.
    const double p = fonduDuree > 0.0 ? fonduEcoule / fonduDuree : 1.0;
    const double s = lisse (p);
    if (gainsRecus)
    {
        // Interrupting a fade from 0 to 6 half-way (s = 0.5) makes 3 the new start. The
        // compensation table is blended with the same `s`, so both continue from their current
        // values.
        for (int i = 0; i < nbCloches; ++i)
            gainsDepart[i] = (float) (gainsDepart[i] + ((double) gainsCible[i] - gainsDepart[i]) * s);
        for (int e = 0; e < nbCompensations; ++e)
            compensationDepart[e] = (float) (compensationDepart[e] + ((double) compensationCible[e] - compensationDepart[e]) * s);
    }
    else
    {
        // The first correction has nothing to continue from, so it fades in from zero gains.
        std::fill (std::begin (gainsDepart), std::end (gainsDepart), 0.0f);
        std::fill (std::begin (compensationDepart), std::end (compensationDepart), 0.0f);
    }
    std::copy (gains, gains + nbCloches, gainsCible);
    std::copy (compensation, compensation + nbCompensations, compensationCible);
    bandesPubliees = std::clamp (nbBandes, 0, nbCloches);
    bandesActives = std::min (bandesUtilisables, bandesPubliees);
    // A zero duration counts as a finished fade: `corriger` then uses s = 1 at once.
    fonduDuree = std::max ((double) duree, 0.0);
    fonduEcoule = 0.0;
    gainsRecus = true;
    generationLue = g;
    // Needed because the targets changed even if `s` did not: with a zero duration it is 1 before
    // and after, and the shortcut in `corriger` would keep the old gains.
    gainsFiges = false;
}

void EgaliseurTempsReel::corriger (float* const gauche, float* const droite, int nbEchantillons, float amount, bool bypass,
                                   const TransmissionGains& transmission) noexcept
{
    lireGains (transmission);
    // Until a first correction has arrived, the block passes unchanged and no ramp advances.
    if (! gainsRecus)
        return;

    // A NaN factor would poison the smoother for good: it counts as 0.
    const double a = bornes::facteurBorne (amount);
    // Mono is signalled by passing the same pointer twice.
    const bool stereo = droite != gauche;

    // Mono runs channel 0 in both lanes; channel 1's memories are kept for a later stereo block.
    double droiteS1[bandesAlignees], droiteS2[bandesAlignees];
    if (! stereo)
        for (int i = 0; i < bandesAlignees; ++i)
        {
            droiteS1[i] = etats.s1[i][1];
            droiteS2[i] = etats.s2[i][1];
        }

    // Chunks whose coefficients stay put wait here and run together in one kernel call,
    // so that the bells' wavefront is filled once for several chunks.
    struct Attente
    {
        int debut, taille;
        double compensation, depuis;
    };
    // Holds as many chunks as one full wave; the queue is emptied as soon as it reaches that
    // count, so the index stays in range.
    Attente attente[tailleVague / tailleMorceau];
    int nbAttente = 0, echantillonsAttente = 0;

    // Null `paires` means no bell ran: the samples are already in place and only the compensation
    // applies. In mono the right side is skipped, as it is the same buffer and would be
    // compensated twice.
    auto sortir = [&] (int debutSortie, int m, double l, double depuis, const double* paires) noexcept {
        float* const yg = gauche + debutSortie;
        float* const yd = droite + debutSortie;
        if (paires != nullptr)
        {
            for (int j = 0; j < m; ++j)
                yg[j] = (float) paires[2 * j];
            if (stereo)
                for (int j = 0; j < m; ++j)
                    yd[j] = (float) paires[2 * j + 1];
        }
        compenser (yg, m, l, depuis);
        if (stereo)
            compenser (yd, m, l, depuis);
    };
    auto vider = [&]() noexcept {
        if (nbAttente == 0)
            return;
        plan.nbBandes = bandesActives;
        plan.taille = echantillonsAttente;
        plan.glissement = false;
        noyau (plan, etats);
        // Queued chunks are contiguous, so a chunk's place in the output is its distance from the
        // first one, times two for the interleaved lanes.
        for (int c = 0; c < nbAttente; ++c)
            sortir (attente[c].debut, attente[c].taille, attente[c].compensation, attente[c].depuis,
                    plan.sortie + 2 * (attente[c].debut - attente[0].debut));
        nbAttente = echantillonsAttente = 0;
    };
    auto entrer = [&] (int debutEntree, int m, int position) noexcept {
        double* const entree = plan.entree + 2 * (decalageEntree + position);
        for (int j = 0; j < m; ++j)
        {
            entree[2 * j] = gauche[debutEntree + j];
            entree[2 * j + 1] = droite[debutEntree + j];
        }
    };

    for (int debut = 0; debut < nbEchantillons; debut += tailleMorceau)
    {
        const int m = std::min (tailleMorceau, nbEchantillons - debut);
        const double dt = m / frequence;

        // Advances before it is read, so a chunk uses the fade position at its own end; the last
        // step is cut to land exactly on the duration.
        if (fonduDuree > fonduEcoule)
            fonduEcoule = std::min (fonduEcoule + dt, fonduDuree);
        const double s = lisse (fonduDuree > 0.0 ? fonduEcoule / fonduDuree : 1.0);

        if (amountLisse < 0.0)
            amountIntermediaire = amountLisse = a;
        // `dt` changes with the sample rate and on a short last chunk; otherwise the exponential
        // is reused. For dt = 2.5 ms the coefficient is 1 − exp(−0.1) ≈ 0.095.
        if (dt != dtMemorise)
        {
            dtMemorise = dt;
            lissageMemorise = 1.0 - std::exp (-dt / constanteAmount);
        }
        const double r = lissageMemorise;
        amountIntermediaire += (a - amountIntermediaire) * r;
        amountLisse += (amountIntermediaire - amountLisse) * r;
        // The approach is asymptotic, so it is ended by hand: once both stages sit exactly on `a`,
        // the factor repeats from chunk to chunk and the shortcut below can apply.
        if (std::abs (amountIntermediaire - a) <= 1e-5 && std::abs (amountLisse - a) <= 1e-5)
            amountIntermediaire = amountLisse = a;

        const double pasRampe = dt / dureeBypass;
        // Bypass does not cut the signal: it brings the factor to 0 in 30 ms, and the gains with
        // it. A 3 ms chunk moves the ramp by 0.1, and reversing midway turns back from the current
        // point.
        rampeBypass = bypass ? std::max (rampeBypass - pasRampe, 0.0) : std::min (rampeBypass + pasRampe, 1.0);
        const double f = amountLisse * lisse (rampeBypass);

        // Coefficients move only for the bands whose gain changed; those glide across the chunk
        // from the coefficients in force at the end of the previous one.
        bool glissement = false;
        // Exact comparison is intended: settled values recur bit for bit, and a small difference
        // must still move the gains.
        if (gainsFiges && s == fonduMemorise && f == facteurMemorise)
        {
            // Same inputs as the previous chunk: every gain is the one applied already.
            if (glissementPrecedent)
                for (int i = 0; i < bandesActives; ++i)
                {
                    // Only a chunk that glided leaves flags set, so one clearing is enough for the
                    // steady chunks after it.
                    plan.changeBande[i] = false;
                    plan.change[i][0] = plan.change[i][1] = 0;
                }
        }
        else
        {
            for (int i = 0; i < bandesActives; ++i)
            {
                // From 2 to 6 at s = 0.5 with f = 0.5, the gain is (2 + 2) × 0.5 = 2. Rounding to
                // float before comparing spares new coefficients for changes too small to alter
                // the stored gain.
                const float g = (float) (((double) gainsDepart[i] + ((double) gainsCible[i] - gainsDepart[i]) * s) * f);
                const bool change = g != gainsAppliques[i];
                plan.changeBande[i] = change;
                plan.change[i][0] = plan.change[i][1] = change ? -1 : 0;
                if (change)
                {
                    glissement = true;
                    // Saved before `coefs` is overwritten, as the glide's starting values come
                    // from here.
                    coefsPrecedents[i] = coefs[i];
                    gainsAppliques[i] = g;
                    coefs[i] = coefsCloche (tangentes[i], g);
                    poserCoefs (plan, i, coefs[i]);
                    poser (plan.kDepart, i, coefsPrecedents[i].k);
                    poser (plan.m1Depart, i, coefsPrecedents[i].m1);
                }
            }
        }
        for (int i = bandesActives; i < bandesAlignees; ++i)
            plan.changeBande[i] = false;
        gainsFiges = true;
        glissementPrecedent = glissement;
        fonduMemorise = s;
        facteurMemorise = f;

        const double x = compensationsParFacteur * f;
        // Capped so that `e + 1` stays in the table: at its last entry, x = nbCompensations − 1,
        // `e` is one lower and t = 1.
        const int e = std::min ((int) std::floor (x), nbCompensations - 2);
        const double t = x - e;
        const double cd = compensationDepart[e] + ((double) compensationDepart[e + 1] - compensationDepart[e]) * t;
        const double cc = compensationCible[e] + ((double) compensationCible[e + 1] - compensationCible[e]) * t;
        const double v = cd + (cc - cd) * s;
        if (v != dbMemorise)
        {
            dbMemorise = v;
            lineaireMemorise = std::pow (10.0, v / 20.0);
        }
        // Exactly 1 at 0 dB, which lets `compenser` leave the samples untouched.
        const double l = v == 0.0 ? 1.0 : lineaireMemorise;

        // Each value stands alone: relaxed stores give no order between the three, so a reader may
        // combine values from neighbouring chunks.
        fonduCourant.store ((float) s, std::memory_order_relaxed);
        facteurCourant.store ((float) f, std::memory_order_relaxed);
        compensationCourante.store ((float) v, std::memory_order_relaxed);

        if (bandesActives == 0)
            sortir (debut, m, l, compensationLineaire, nullptr);
        else if (glissement)
        {
            vider();
            entrer (debut, m, 0);
            plan.nbBandes = bandesActives;
            plan.taille = m;
            plan.glissement = true;
            noyau (plan, etats);
            sortir (debut, m, l, compensationLineaire, plan.sortie);
        }
        else
        {
            entrer (debut, m, echantillonsAttente);
            // The chunk carries its own ramp ends, because `compensationLineaire` will have moved
            // on by the time the queue is emptied.
            attente[nbAttente++] = { debut, m, l, compensationLineaire };
            echantillonsAttente += m;
            if (nbAttente == tailleVague / tailleMorceau)
                vider();
        }
        compensationLineaire = l;
    }
    // Queued chunks have not been written back yet, and the queue does not outlive this call.
    vider();

    if (! stereo)
        for (int i = 0; i < bandesAlignees; ++i)
        {
            // Lane 1 ran a copy of channel 0, so the right channel's own memories are put back.
            etats.s1[i][1] = droiteS1[i];
            etats.s2[i][1] = droiteS2[i];
        }
}
} // namespace matcheq
