// The bell kernel for W bands per vector, written once over the vector types of Vecteurs.h.
//
// Included only by the kernel sources, each inside its own unnamed namespace and each built
// for its own instruction set, so that no function compiled for a wider instruction set can
// ever be shared with code that runs on a processor without it. For the same reason this
// file calls nothing but the vector types' own functions.
//
// The entry point is `NoyauGenerique<W>::executer`, at the end of this file: it prepares a
// call, then runs its steps one way or another (see there).
//
// The wavefront: at step t, band i works on sample t − i. Groups of W consecutive bands share
// a vector (lanes: band, channel); within a group band i + 1 takes the output band i made one
// step earlier, and the lowest band of a group takes the highest output of the group below.
// Every band thus sees its samples in order, with its own coefficients, and does the
// operations of the plain loop: only independent bells are interleaved. The baseline kernel
// does them exactly as written; the wide kernels fuse the filter's multiply-adds (one rounding
// instead of two), so that their outputs may differ from the plain loop's by a few units in
// the last place of a float while their states, coefficients, glides and chunks are the same.

// The including file provides NoyauCloches.h, <utility> and the intrinsics header of its
// instruction set before opening its namespaces, and defines NOYAU_AVX2 or NOYAU_AVX512 when it
// is built for one: its kernel then fuses multiply-adds.

#include "Vecteurs.h"

static_assert ((tailleMorceau & (tailleMorceau - 1)) == 0, "the chunk-end test masks with tailleMorceau - 1");

/** Calls f (std::integral_constant<int, P>) for P = 0 to N − 1, written out one after the other,
    so that arrays indexed by P can live in registers. */
template <typename F, int... P>
inline void pourChaque (F&& f, std::integer_sequence<int, P...>) noexcept
{
    (f (std::integral_constant<int, P>()), ...);
}
template <int N, typename F>
inline void pourChaque (F&& f) noexcept
{
    pourChaque (f, std::make_integer_sequence<int, N>());
}

template <int W>
struct NoyauGenerique
{
    static constexpr int voies = 2 * W; // lanes: W bands × 2 channels
    static constexpr int groupesMax = bandesAlignees / W;

    using V = Vecteur<W>;
    using M = Masque<W>;

    static V charger (const double* p) noexcept { return V::charger (p); }
    static M chargerMasque (const long long* p) noexcept { return M::charger (p); }
    /** The input lanes the lowest group reads at step t: its highest band's are sample t. */
    static V entreeAuPas (const PlanCloches& plan, int t) noexcept
    {
        return charger (plan.entree + 2 * (t + decalageEntree - (W - 1)));
    }

    /** Whether this build fuses the bells' multiply-adds: only the wide kernels, built with
        FMA, do; the baseline kernel keeps the plain loop's two roundings. */
#if defined(NOYAU_AVX2) || defined(NOYAU_AVX512)
    static constexpr bool fusion = W > 1;
#else
    static constexpr bool fusion = false;
#endif

    /** The output of a bell is stored as float before the next bell reads it. */
    static V arrondir (V y) noexcept
    {
        if constexpr (fusion)
        {
            // The wide kernels round the double's own bits to a float's 24-bit significand:
            // two integer operations, cheaper than the conversion to float and back on the
            // processors these kernels run on. Half a unit of the float's last place is added
            // to the magnitude (a carry moves the exponent up, as rounding does), then the 29
            // bits a float does not keep are cleared. For every double in the float's normal
            // range this is the float's value, halfway cases rounding away from 0 rather than
            // to even (one unit in the last place, within what these kernels may differ by).
            // Infinities and NaNs stay so. Below the float's normal range a value keeps 24
            // bits instead of becoming a float subnormal, and beyond the largest float
            // (3.4e38, 770 dB above full scale) it stays finite where a float would not.
            return arrondiParBits (y);
        }
        else
            return arrondiFloat (y);
    }

    /** Lane l of a vector belongs to band b0 + l / 2: these are the l / 2. */
    static V rangsDesVoies() noexcept
    {
        static constexpr double rangs[8] = { 0, 0, 1, 1, 2, 2, 3, 3 };
        return charger (rangs);
    }

    /** Resets to 0 the memories of the lanes where one of them is not finite. */
    static void effacerNonFinis (V& s1, V& s2) noexcept
    {
        const M fini = ((s1 - s1) == 0.0) & ((s2 - s2) == 0.0);
        s1 = choisir (fini, s1, V {});
        s2 = choisir (fini, s2, V {});
    }

    /** The coefficients of `filtrerStable` for one group, as the plan holds them. */
    struct CoefsStables
    {
        V a1, a2, a3, m1;
    };
    static CoefsStables coefsStables (V a1, V a2, V a3, V m1) noexcept { return { a1, a2, a3, m1 }; }

    /** `filtrer` for the bands that do not glide, with the coefficients of the whole call. */
    static V filtrerStable (const CoefsStables& c, V& s1, V& s2, V x) noexcept { return filtrer (c.a1, c.a2, c.a3, c.m1, s1, s2, x); }

    /** Everything one call needs besides the plan and the memories. */
    struct Vague
    {
        int nbBandes, n, nbGroupes, jMax;
        V rangs;
        alignas (64) double part[2 * (tailleMorceau + 2 * 4)];
        alignas (64) long long fin[2 * (tailleMorceau + 2 * 4)];
        bool glisse[groupesMax];
        V sorties[groupesMax];
        CoefsStables coefs[groupesMax]; ///< wide kernels: the groups' steady coefficients
    };

    /** One sample of one bell in every lane: `s1` and `s2` become the new memories, the
        output is returned. */
    static V filtrer (V a1, V a2, V a3, V m1, V& s1, V& s2, V x) noexcept
    {
        const V u = x - s2;
        V bp, lp, y;
        if constexpr (fusion)
        {
            // The same operations with one rounding per multiply-add. 2 × bp is exact, so a
            // fused 2 × bp − s1 rounds the new memory exactly as the separate forms do, in one
            // operation instead of two.
            bp = fusionner (a2, u, a1 * s1);
            lp = fusionner (a3, u, fusionner (a2, s1, s2));
            y = fusionner (m1, bp, x);
            s1 = fusionnerMoins (V (2.0), bp, s1);
            s2 = fusionnerMoins (V (2.0), lp, s2);
        }
        else
        {
            bp = a1 * s1 + a2 * u;
            lp = s2 + a2 * s1 + a3 * u;
            y = x + m1 * bp;
            s1 = 2.0 * bp - s1;
            s2 = 2.0 * lp - s2;
        }
        return arrondir (y);
    }

    /** Group p at step t, one step with every check: its W bands each take one sample (band
        b0 + l the sample t − b0 − l) from the outputs the band below had one step before (the
        input, for band 0), and leave their outputs in `v.sorties[p]`. `Glissement`: the call
        glides; `Bords`: the group has lanes before their first sample or past their last. */
    template <bool Glissement, bool Bords>
    static void groupeUnPas (Vague& v, PlanCloches& plan, MemoiresCloches& memoires, int p, int t) noexcept
    {
        const V x = p == 0 ? entreeGroupe (entreeAuPas (plan, t), v.sorties[0])
                           : entreeGroupe (v.sorties[p - 1], v.sorties[p]);
        V& sortie = v.sorties[p];
        const int b0 = W * p;
        const V s1 = charger (memoires.s1[b0]);
        const V s2 = charger (memoires.s2[b0]);

        V a1, a2, a3, m1;
        if (Glissement && v.glisse[p])
        {
            // k and m1 glide linearly across the chunk, reaching the chunk's own values
            // exactly on its last sample; a1..a3 follow from k.
            const int q0 = v.jMax - t + b0;
            const V t0 = charger (v.part + 2 * q0);
            const M dernier = chargerMasque (v.fin + 2 * q0);
            const M change = chargerMasque (plan.change[b0]);
            const V kFin = charger (plan.k[b0]), kDebut = charger (plan.kDepart[b0]);
            const V m1Fin = charger (plan.m1[b0]), m1Debut = charger (plan.m1Depart[b0]);
            const V g = charger (plan.g[b0]);
            const V k = kDebut + (kFin - kDebut) * t0;
            const V mm = m1Debut + (m1Fin - m1Debut) * t0;
            const M fige = dernier | ~change;
            const V kk = choisir (fige, kFin, k);
            m1 = choisir (fige, m1Fin, mm);
            a1 = inverserParBande (1.0 + g * (g + kk));
            a2 = g * a1;
            a3 = g * a2;
        }
        else if constexpr (fusion)
            a1 = a2 = a3 = m1 = V {}; // the coefficients of `filtrerStable` serve
        else
        {
            a1 = charger (plan.a1[b0]);
            a2 = charger (plan.a2[b0]);
            a3 = charger (plan.a3[b0]);
            m1 = charger (plan.m1[b0]);
        }

        V n1 = s1, n2 = s2;
        if (fusion && ! (Glissement && v.glisse[p]))
            sortie = filtrerStable (v.coefs[p], n1, n2, x);
        else
            sortie = filtrer (a1, a2, a3, m1, n1, n2, x);

        if (Bords)
        {
            // Lanes before their first sample or past their last keep their memories.
            const V j = (double) (t - b0) - v.rangs;
            const M garde = (j >= 0.0) & (j < (double) v.n);
            n1 = choisir (garde, n1, s1);
            n2 = choisir (garde, n2, s2);
        }
        ranger (memoires.s1[b0], n1);
        ranger (memoires.s2[b0], n2);
    }

    /** Exactly one band is at sample 31 of some chunk at each step t: when that is the end
        of a chunk other than the last, its memories must be finite to go on. */
    static void verifierFinMorceau (const Vague& v, MemoiresCloches& memoires, int t) noexcept
    {
        const int b = (t - (tailleMorceau - 1)) & (tailleMorceau - 1);
        const int jb = t - b;
        if (b <= v.nbBandes - 1 && jb >= tailleMorceau - 1 && jb < v.n - 1)
            for (int c = 0; c < 2; ++c)
            {
                double& s1 = memoires.s1[b][c];
                double& s2 = memoires.s2[b][c];
                if (! (s1 - s1 == 0.0 && s2 - s2 == 0.0))
                    s1 = s2 = 0.0;
            }
    }

    /** After the groups of step t: the chunk-end check of the band at sample 31 of some
        chunk, and the output of the highest band. */
    static void finirPas (Vague& v, PlanCloches& plan, MemoiresCloches& memoires, int t) noexcept
    {
        const int derniere = v.nbBandes - 1;
        verifierFinMorceau (v, memoires, t);

        const int j = t - derniere;
        if (j >= 0)
        {
            rangerBande (plan.sortie + 2 * j, v.sorties[derniere / W], derniere % W);
        }
    }

    /** Steps `debut` to `fin` − 1 (an even number of them), all G groups on samples of the
        call: a loop with no bounds to work out, written out over the groups (`pourChaque`), so
        that each group's outputs and coefficients sit at addresses known at compile time.
        (Copies of them in arrays of this function's own made GCC keep some twice, in the
        array and in its spill slots: one store more per group and step.)

        Each group takes two steps at a time, its memories and coefficients held in registers
        across both: a vector of two bands has more groups than registers to hold them, so
        every group's memories go through the cache once per pair of steps rather than once
        per step. The group below hands up the outputs of its two steps before.

        These steps leave out the chunk-end check of `verifierFinMorceau`: they are for
        finite samples, and `executer` runs the call again with the checks when a non-finite
        output shows that they were not. */
    template <int G>
    static void deuxPasAuMilieu (Vague& v, PlanCloches& plan, MemoiresCloches& memoires, int debut, int fin) noexcept
    {
        const int derniere = v.nbBandes - 1, bandeSortie = derniere % W;
        V* const y = v.sorties;
        const CoefsStables* const coefs = v.coefs;
        const auto sortir = [&] (int t, V haut) { rangerBande (plan.sortie + 2 * (t - derniere), haut, bandeSortie); };
        for (int t = debut; t < fin; t += 2)
        {
            // Lowest group first; `avant` and `pendant` are the outputs the group below had
            // at steps t − 1 and t.
            V avant = entreeAuPas (plan, t);
            V pendant = entreeAuPas (plan, t + 1);
            pourChaque<G> ([&] (auto p) {
                const int b0 = W * p;
                V s1 = charger (memoires.s1[b0]);
                V s2 = charger (memoires.s2[b0]);
                const V premiere = filtrerStable (coefs[p], s1, s2, entreeGroupe (avant, y[p]));
                const V seconde = filtrerStable (coefs[p], s1, s2, entreeGroupe (pendant, premiere));
                ranger (memoires.s1[b0], s1);
                ranger (memoires.s2[b0], s2);
                avant = y[p];
                pendant = premiere;
                y[p] = seconde;
            });
            sortir (t, pendant);
            sortir (t + 1, y[G - 1]);
        }
    }

    /** Where every group has all its lanes on samples of the call: from the step the highest
        group's highest lane reaches sample 0 to the one the lowest band reaches n − 1. */
    static int debutDuMilieu (const Vague& v) noexcept { return W * v.nbGroupes - 1; }

    /** Whether the steps of `deuxPasAuMilieu` can run: nearly all the bands running (their number fixed
        at compile time) and two steps at least. */
    static bool avecLeMilieu (const Vague& v) noexcept
    {
        return (v.nbGroupes == groupesMax || v.nbGroupes == groupesMax - 1) && v.n - debutDuMilieu (v) >= 2;
    }

    /** Step t: the active groups, highest first (each reads the outputs the group below had one
        step before), then the chunk-end check and the highest band's output. */
    template <bool Glissement>
    static void unPasVerifie (Vague& v, PlanCloches& plan, MemoiresCloches& memoires, int t) noexcept
    {
        // Active groups: those with a lane on a sample of the call. A group needs its edges
        // masked while its first lane has not reached W − 1 or has passed n − 1.
        const int n = v.n, nbGroupes = v.nbGroupes;
        const int pHaut = t / W < nbGroupes - 1 ? t / W : nbGroupes - 1;
        const int bas = t - W - n + 2;
        const int pBas = bas <= 0 ? 0 : (bas + W - 1) / W;
        for (int p = pHaut; p >= pBas; --p)
        {
            const int avance = t - W * p;
            if (W > 1 && (avance < W - 1 || avance > n - 1))
                groupeUnPas<Glissement, true> (v, plan, memoires, p, t);
            else
                groupeUnPas<Glissement, false> (v, plan, memoires, p, t);
        }
        finirPas (v, plan, memoires, t);
    }

    /** Every step of the call, one after the other, with every check. */
    template <bool Glissement>
    static void pasAPasVerifies (Vague& v, PlanCloches& plan, MemoiresCloches& memoires) noexcept
    {
        for (int t = 0; t < v.n + v.nbBandes - 1; ++t)
            unPasVerifie<Glissement> (v, plan, memoires, t);
    }

    /** Steps t and t + 1 where the wave fills or drains, for bands that do not glide: the groups
        active at either step, lowest first, each taking its two steps with its memories in
        registers and handing up the outputs of both, as in `deuxPasAuMilieu`. Lanes before their first
        sample or past their last keep their memories; what they compute only ever reaches
        lanes in the same case. No chunk-end check (see `deuxPasAuMilieu`). */
    static void deuxPasAuxBords (Vague& v, PlanCloches& plan, MemoiresCloches& memoires, int t) noexcept
    {
        const int n = v.n, haut = v.nbGroupes - 1, derniere = v.nbBandes - 1;
        const int pHaut = (t + 1) / W < haut ? (t + 1) / W : haut;
        const int bas = t - W - n + 2;
        const int pBas = bas <= 0 ? 0 : (bas + W - 1) / W;

        // The outputs the group below pBas had at steps t − 1 and t. A group below pBas no
        // longer runs at step t: its output at t − 1 is in `v.sorties`, and what it would have
        // given at t only reaches lanes past their last sample.
        V avant, pendant;
        if (pBas == 0)
        {
            avant = entreeAuPas (plan, t);
            pendant = entreeAuPas (plan, t + 1);
        }
        else
            avant = pendant = v.sorties[pBas - 1];

        V premiereHaute {};
        for (int p = pBas; p <= pHaut; ++p)
        {
            const int b0 = W * p, avance = t - b0;
            V s1 = charger (memoires.s1[b0]);
            V s2 = charger (memoires.s2[b0]);
            const CoefsStables& c = v.coefs[p];
            const V y = v.sorties[p];
            V premiere, seconde;
            if (avance >= W - 1 && avance + 1 <= n - 1)
            {
                premiere = filtrerStable (c, s1, s2, entreeGroupe (avant, y));
                seconde = filtrerStable (c, s1, s2, entreeGroupe (pendant, premiere));
            }
            else
            {
                const V j = (double) avance - v.rangs;
                V n1 = s1, n2 = s2;
                premiere = filtrerStable (c, n1, n2, entreeGroupe (avant, y));
                const M garde0 = (j >= 0.0) & (j < (double) n);
                s1 = choisir (garde0, n1, s1);
                s2 = choisir (garde0, n2, s2);
                n1 = s1;
                n2 = s2;
                seconde = filtrerStable (c, n1, n2, entreeGroupe (pendant, premiere));
                const M garde1 = (j >= -1.0) & (j < (double) (n - 1));
                s1 = choisir (garde1, n1, s1);
                s2 = choisir (garde1, n2, s2);
            }
            ranger (memoires.s1[b0], s1);
            ranger (memoires.s2[b0], s2);
            avant = y;
            pendant = premiere;
            v.sorties[p] = seconde;
            if (p == haut)
                premiereHaute = premiere;
        }

        for (int k = 0; k < 2; ++k)
        {
            const int j = t + k - derniere;
            if (j >= 0 && j < n)
                rangerBande (plan.sortie + 2 * j, k == 0 ? premiereHaute : v.sorties[haut], derniere % W);
        }
    }

    /** Every step of a call in which no band glides, two at a time, the middle ones (when
        `avecLeMilieu`) through `deuxPasAuMilieu`. Only for the wide kernels, and without the chunk-end
        checks: `executer` runs the call again through `pasAPasVerifies` when an output is not finite. */
    static void deuxPasADeuxNonVerifies (Vague& v, PlanCloches& plan, MemoiresCloches& memoires) noexcept
    {
        const int fin = v.n + v.nbBandes - 1;
        const bool milieu = avecLeMilieu (v);
        const int debutMilieu = milieu ? debutDuMilieu (v) : fin;
        const auto jusqua = [&] (int& t, int limite) {
            for (; t + 1 < limite; t += 2)
                deuxPasAuxBords (v, plan, memoires, t);
            if (t < limite)
                unPasVerifie<false> (v, plan, memoires, t++);
        };
        int t = 0;
        jusqua (t, debutMilieu);
        if (milieu)
        {
            const int finMilieu = t + ((v.n - t) & ~1);
            if (v.nbGroupes == groupesMax)
                deuxPasAuMilieu<groupesMax> (v, plan, memoires, t, finMilieu);
            else
                deuxPasAuMilieu<groupesMax - 1> (v, plan, memoires, t, finMilieu);
            t = finMilieu;
        }
        jusqua (t, fin);
    }

    /** Whether the call's n output pairs are all finite. A band whose memories are no longer
        finite gives non-finite outputs from that sample on, and so does every band above it:
        a call whose outputs are finite had no memories to reset. */
    static bool sortiesFinies (const PlanCloches& plan, int n) noexcept
    {
        M fini = ~M {};
        int i = 0;
        for (; i + voies <= 2 * n; i += voies)
        {
            const V x = charger (plan.sortie + i);
            fini = fini & ((x - x) == 0.0);
        }
        bool resultat = toutes (fini);
        for (; i < 2 * n; ++i)
            resultat = resultat && plan.sortie[i] - plan.sortie[i] == 0.0;
        return resultat;
    }

    /** The kernel: `plan.taille` samples through bands 0 to `plan.nbBandes` − 1. A call in
        which some band glides goes step by step with every check (`pasAPasVerifies<true>`);
        otherwise the baseline kernel goes the same way without the glide's tables, and the
        wide kernels take two steps per group with no chunk-end check
        (`deuxPasADeuxNonVerifies`), then, if an output is not finite, the whole call again step
        by step from the same memories. */
    static void executer (PlanCloches& plan, MemoiresCloches& memoires) noexcept
    {
        Vague v;
        v.nbBandes = plan.nbBandes;
        v.n = plan.taille;
        v.nbGroupes = (v.nbBandes + W - 1) / W;
        v.jMax = v.n + W - 2;
        v.rangs = rangsDesVoies();

        // Bands above the running ones share the last group's vector: they compute whatever
        // they compute, and get their memories back at the end.
        double garde1[bandesAlignees][2], garde2[bandesAlignees][2];
        for (int b = v.nbBandes; b < W * v.nbGroupes; ++b)
            for (int c = 0; c < 2; ++c)
            {
                garde1[b][c] = memoires.s1[b][c];
                garde2[b][c] = memoires.s2[b][c];
            }

        for (int p = 0; p < v.nbGroupes; ++p)
        {
            v.glisse[p] = false;
            v.sorties[p] = V {};
            const int b0 = W * p;
            if constexpr (fusion)
                v.coefs[p] = coefsStables (charger (plan.a1[b0]), charger (plan.a2[b0]), charger (plan.a3[b0]),
                                           charger (plan.m1[b0]));
        }

        if (plan.glissement)
        {
            // The glide's tables, read with a lane's sample index j = t − band: pair q stands
            // for j = jMax − q, so that the lanes of one group (bands ascending, samples
            // descending) are contiguous.
            for (int q = 0; q < v.n + 2 * W - 2; ++q)
            {
                const int j = v.jMax - q;
                v.part[2 * q] = v.part[2 * q + 1] = j >= 0 && j < v.n ? (double) (j + 1) / v.n : 0.0;
                v.fin[2 * q] = v.fin[2 * q + 1] = j == v.n - 1 ? -1 : 0;
            }
            for (int b = 0; b < v.nbBandes; ++b)
                v.glisse[b / W] = v.glisse[b / W] || plan.changeBande[b];
            pasAPasVerifies<true> (v, plan, memoires);
        }
        else if constexpr (fusion)
        {
            const MemoiresCloches depart = memoires;
            deuxPasADeuxNonVerifies (v, plan, memoires);
            if (! sortiesFinies (plan, v.n))
            {
                // A non-finite sample went through steps that do not check chunk ends: the
                // call again, from the same memories, with every check.
                memoires = depart;
                for (int p = 0; p < v.nbGroupes; ++p)
                    v.sorties[p] = V {};
                pasAPasVerifies<false> (v, plan, memoires);
            }
        }
        else
            pasAPasVerifies<false> (v, plan, memoires);

        for (int p = 0; p < v.nbGroupes; ++p)
        {
            V s1 = charger (memoires.s1[W * p]);
            V s2 = charger (memoires.s2[W * p]);
            effacerNonFinis (s1, s2);
            ranger (memoires.s1[W * p], s1);
            ranger (memoires.s2[W * p], s2);
        }
        for (int b = v.nbBandes; b < W * v.nbGroupes; ++b)
            for (int c = 0; c < 2; ++c)
            {
                memoires.s1[b][c] = garde1[b][c];
                memoires.s2[b][c] = garde2[b][c];
            }
    }
};
