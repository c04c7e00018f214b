/*
 * Holds the engine's audio path to exact rules: when the sound must come back bit for bit, how
 * fades, Amount glides and bypass advance, what is captured, and what non-finite or missing input
 * does. A typical case builds an engine, publishes gains with an optional compensation table and
 * fade length, then runs audio through it, because a publication is taken up only while a block is
 * processed. The results are read from the processed buffers and, through AccesMoteur, from the
 * equaliser's and the capture rings' internal state. Work advances in chunks of 32 samples, so the
 * expected values are mostly counted in chunks. The last case adds a second thread that publishes
 * while the first processes.
 */
#include "commun/AideTempsReel.h"
#include "commun/AccesMoteur.h"
#include "matcheq/Numerique.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace matcheq;

namespace
{
constexpr float nonNombre = std::numeric_limits<float>::quiet_NaN();
constexpr float infini = std::numeric_limits<float>::infinity();

// Smoothstep: 0 at p = 0, 0.5 at p = 0.5 and 1 at p = 1, with a flat slope at both ends, so a fade
// starts and lands without a corner.
double lisse (double p) { return (3.0 - 2.0 * p) * p * p; }
} // namespace

// With nothing published the engine must hand the sound back untouched, yet still capture it,
// whatever Amount and bypass say.
TEST (TempsReel, IntactAvantLaPremiereCorrection)
{
    // Amounts inside the range, above its top of 2, below 0 and not a number: none of them may
    // touch the sound before a first correction.
    const struct
    {
        float amount;
        bool bypass;
    } cas[] = {
        { 0.0f, false },
        { 0.5f, false },
        { 2.0f, false },
        { 5.0f, true },
        { -1.0f, false },
        { nonNombre, true },
    };
    for (const auto& c : cas)
    {
        auto m = aide::moteur();
        aide::Bruit bruit;
        const auto entree = bruit.bloc (5000);
        auto g = entree, d = entree;
        aide::traiter (*m, g, d, 777, c.amount, c.bypass);
        // Compares bytes rather than values, so even a zero that changed sign would fail.
        EXPECT_EQ (0, std::memcmp (g.data(), entree.data(), g.size() * sizeof (float))) << c.amount;
        EXPECT_EQ (0, std::memcmp (d.data(), entree.data(), d.size() * sizeof (float))) << c.amount;
        // Capture counts the 5000 frames whatever the bypass or the Amount.
        EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)), 5000u);
    }
}

TEST (TempsReel, BandesSelonLaFrequence)
{
    // Bells at or above the band limit never run: with only them in the design the sound
    // passes unchanged once the correction is in force.
    const struct
    {
        double fs;
        // The rate really in force. 48000 replaces a rate at or below 1000, above 768000 or not
        // finite; 768000 itself is still accepted.
        double frequence;
        // How many bells run: those centred below 0.45 times the rate in force. At 8000 Hz the
        // limit is 3600 Hz and 22 bells remain.
        int bandes;
    } cas[] = {
        { 1.0, 48000, 29 },
        { 1000.0, 48000, 29 },
        { 8000, 8000, 22 },
        { 22050, 22050, 26 },
        { 32000, 32000, 28 },
        { 44100, 44100, 29 },
        { 768000, 768000, 29 },
        // Rates no host can mean: fades, glides and the bypass ramp would never advance.
        { std::numeric_limits<double>::infinity(), 48000, 29 },
        { std::numeric_limits<double>::quiet_NaN(), 48000, 29 },
        { 768001, 48000, 29 },
        { 1.0e12, 48000, 29 },
    };
    for (const auto& c : cas)
    {
        auto m = aide::moteur (c.fs);
        EXPECT_EQ (AccesMoteur::frequenceEnCours (AccesMoteur::egaliseur (*m)), c.frequence);
        EXPECT_EQ (AccesMoteur::consignes (*m).frequence(), c.frequence);

        // Gains go only to bells past the limit. When bandes reaches nbCloches the loop does not
        // run and the design is flat, which must be just as transparent.
        aide::Gains gains {};
        for (int i = c.bandes; i < nbCloches; ++i)
            gains[(size_t) i] = 6.0f;
        aide::publier (*m, gains);
        // The publication is taken up during processing, so some audio has to run before the
        // number of active bands can be read.
        aide::avancer (*m, 64);
        EXPECT_EQ (AccesMoteur::nbBandesActives (AccesMoteur::egaliseur (*m)), c.bandes) << c.fs;

        aide::Bruit bruit;
        const auto entree = bruit.bloc (1000);
        auto g = entree, d = entree;
        aide::traiter (*m, g, d, 100);
        EXPECT_EQ (g, entree) << c.fs;

        // Every bell of a full design stays finite at this rate.
        aide::publier (*m, aide::alternes (6.0f));
        g = d = bruit.bloc (20000);
        aide::traiter (*m, g, d, 512);
        for (float x : g)
            ASSERT_TRUE (std::isfinite (x)) << c.fs;
    }
}

TEST (TempsReel, RetourExactAuSon)
{
    // Bypass held a little more than 30 ms, or Amount 0 once its glide has ended, gives the
    // input back bit for bit whatever the correction and its compensation.
    const struct
    {
        const char* nom;
        float amount;
        bool bypass;
        // Samples to run before silence of the correction is demanded. The bypass ramp needs 1440
        // samples for 30 ms at 48 kHz, so 1500 suffice. Amount glides through two smoothing stages
        // of 25 ms and snaps to its target once within 1e-5, so it gets a full second.
        int attente;
    } cas[] = {
        { "bypass", 1.5f, true, 1500 },
        { "amount 0", 0.0f, false, 48000 },
    };
    for (const auto& c : cas)
    {
        auto m = aide::moteur();
        aide::publier (*m, aide::alternes (6.0f), aide::compensationLineaire (-3.0f));
        aide::Bruit bruit;
        auto g = bruit.bloc (4800), d = bruit.bloc (4800);
        // Runs first at Amount 1.5 so that the filter memories are full and the correction
        // audible; the return to the input then starts from a working state, not from rest.
        aide::traiter (*m, g, d, 256, 1.5f, false);

        g = bruit.bloc (c.attente);
        d = g;
        aide::traiter (*m, g, d, 64, c.amount, c.bypass);
        // The factor must be exactly 0, not just small: only then is each bell's gain 0 dB and its
        // added term 0, which leaves the samples unchanged even though the memories still hold
        // signal.
        EXPECT_EQ (m->facteur(), 0.0f) << c.nom;

        const auto entree = bruit.bloc (3000);
        g = d = entree;
        aide::traiter (*m, g, d, 100, c.amount, c.bypass);
        EXPECT_EQ (g, entree) << c.nom;
        EXPECT_EQ (d, entree) << c.nom;
    }
}

TEST (TempsReel, FonduSelonLaDuree)
{
    // A 3 s fade at 48 kHz follows the smoothstep and reaches its full gains at 144 000
    // samples; a zero-length one is in force from the first chunk.
    {
        auto m = aide::moteur();
        aide::Gains gains {};
        gains[10] = 6.0f;
        gains[20] = -9.0f;
        aide::publier (*m, gains, {}, 3.0f);
        float precedent = 0.0f;
        // 4500 chunks of 32 samples make the 144000 samples of the fade.
        for (int chunk = 1; chunk <= 4500; ++chunk)
        {
            aide::avancer (*m, 32);
            // The fade advances before the chunk is processed, so after the first chunk it already
            // stands at 32 / 144000. At chunk 2250 the curve gives 0.5 and bell 10 stands at 3 dB.
            const double attendu = lisse (chunk * 32.0 / 144000.0);
            EXPECT_NEAR (m->fondu(), attendu, 1e-6);
            EXPECT_NEAR (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), 6.0 * attendu, 1e-5);
            EXPECT_GE (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), precedent);
            precedent = AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10);
            // One chunk before the end the curve is about 1.5e-7 short of 1, which leaves 6 dB
            // short by about 9e-7, roughly two float steps. That is enough for the strict
            // comparison to catch a fade that ends early.
            if (chunk == 4499)
            {
                EXPECT_LT (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), 6.0f);
            }
        }
        // Exact equality holds because the curve is flat at its end: a rounding residue in the
        // summed chunk times is too small to survive in a float gain.
        EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), 6.0f);
        EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 20), -9.0f);
        EXPECT_EQ (m->fondu(), 1.0f);
    }
    {
        auto m = aide::moteur();
        aide::Gains gains {};
        gains[3] = -4.5f;
        aide::publier (*m, gains, {}, -2.0f); // a negative duration counts as 0
        aide::avancer (*m, 32);
        EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 3), -4.5f);
        EXPECT_EQ (m->fondu(), 1.0f);
    }
}

// A correction that arrives during a fade must start from the gains and compensation applied at
// that moment, with no jump, and then run its own full fade.
TEST (TempsReel, SecondeCorrectionAuMilieuDuFondu)
{
    auto m = aide::moteur();
    aide::Gains a {}, b {};
    a[10] = 6.0f;
    b[10] = -6.0f;
    b[12] = 4.0f;
    aide::publier (*m, a, aide::compensationLineaire (-2.0f), 3.0f);
    // Half of the 3 s fade: the curve is at 0.5, so bell 10 stands at 3 dB on its way to 6.
    aide::avancer (*m, 72000);
    EXPECT_NEAR (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), 3.0f, 1e-4);
    const float compensationMilieu = m->compensation();

    aide::publier (*m, b, aide::compensationLineaire (2.0f), 3.0f);
    float precedent = AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10);
    // One chunk makes the engine take up the second correction. The new curve has barely left 0,
    // and moves bell 10 by only about 1.3e-6 dB, so the gains must still match those from before
    // the hand-off.
    aide::avancer (*m, 32);
    EXPECT_NEAR (AccesMoteur::gainDepart (AccesMoteur::egaliseur (*m), 10), 3.0f, 1e-4);
    EXPECT_NEAR (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), precedent, 1e-4);
    EXPECT_NEAR (m->compensation(), compensationMilieu, 1e-4);
    // 4600 chunks go past the 4500 of the new fade, so the end values can be compared exactly.
    for (int chunk = 0; chunk < 4600; ++chunk)
    {
        precedent = AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10);
        aide::avancer (*m, 32);
        // From 3 to -6 dB the steepest chunk moves 9 * 1.5 / 4500 = 0.003 dB. The bound leaves
        // room for that, while a restart from 0 or from the old target would jump by 3 dB.
        ASSERT_LE (std::abs (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10) - precedent), 0.01f);
    }
    EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 10), -6.0f);
    EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 12), 4.0f);
}

TEST (TempsReel, AmountGlisseEtCompensationSuit)
{
    auto m = aide::moteur();
    aide::publier (*m, aide::alternes (3.0f), aide::compensationLineaire (-3.2f));
    // The first Amount an engine processes is adopted at once, without a glide, hence the exact
    // 0.5 below.
    aide::avancer (*m, 4800, 0.5f);
    EXPECT_EQ (m->facteur(), 0.5f);

    float precedent = 0.5f;
    for (int chunk = 0; chunk < 1500; ++chunk)
    {
        aide::avancer (*m, 32, 2.0f);
        const float f = m->facteur();
        ASSERT_GE (f, precedent);
        // Two cascaded 25 ms stages never overshoot, and from 0.5 to 2 they move at most about
        // 0.015 per chunk. A single stage would already move 0.039 on its first chunk.
        ASSERT_LT (f - precedent, 0.02f);
        // The compensation table is read at 32 times the factor, with linear interpolation between
        // entries, so a linear table must give a value proportional to the factor at every point
        // of the glide.
        EXPECT_NEAR (m->compensation(), -3.2 * f, 1e-5);
        EXPECT_NEAR (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 0), 3.0 * f, 1e-5);
        precedent = f;
    }
    EXPECT_EQ (m->facteur(), 2.0f);
}

// Glides and fades step once per chunk by that chunk's duration, so where the cuts fall decides
// the output.
TEST (TempsReel, DecoupageEnMorceauxDe32)
{
    // A block is cut into chunks of 32 from its start: the same audio in blocks cut on the
    // same boundaries gives the same output bit for bit, glides and fades included.
    const struct
    {
        // The length 100 ends on a short chunk of 4, and the next block starts a new chunk instead
        // of completing it; 4096 divides evenly into 128.
        int bloc;
        std::vector<int> morceaux;
    } cas[] = {
        { 100, { 32, 32, 32, 4 } },
        { 4096, std::vector<int> (128, 32) },
    };
    for (const auto& c : cas)
    {
        auto un = aide::moteur(), deux = aide::moteur();
        for (auto* m : { un.get(), deux.get() })
            aide::publier (*m, aide::alternes (5.0f), aide::compensationLineaire (-1.0f), 0.05f);
        aide::Bruit bruit;
        for (int tour = 0; tour < 20; ++tour)
        {
            // Amount and bypass change between blocks so that both ramps are moving. The 0.05 s
            // fade lasts 2400 samples: blocks of 100 stay inside it for all 20 rounds, while one
            // of 4096 ends it midway.
            const float amount = tour % 3 == 0 ? 2.0f : 0.3f;
            const bool bypass = tour % 5 == 4;
            auto g1 = bruit.bloc (c.bloc), d1 = bruit.bloc (c.bloc);
            auto g2 = g1, d2 = d1;
            float* canaux1[2] = { g1.data(), d1.data() };
            un->traiter (canaux1, 2, c.bloc, amount, bypass);
            int debut = 0;
            for (int n : c.morceaux)
            {
                float* canaux2[2] = { g2.data() + debut, d2.data() + debut };
                deux->traiter (canaux2, 2, n, amount, bypass);
                debut += n;
            }
            // Compared after each round, since the engines carry their state forward and a first
            // difference would spread to later rounds.
            ASSERT_EQ (g1, g2) << c.bloc << " " << tour;
            ASSERT_EQ (d1, d2) << c.bloc << " " << tour;
        }
    }
}

// With no reader, the rings keep the oldest frames, fill up completely and refuse the rest.
TEST (TempsReel, CaptureEtDebordements)
{
    auto m = aide::moteur();
    aide::Bruit bruit;
    std::vector<float> vus;
    for (int bloc = 0; bloc < 140; ++bloc)
    {
        auto g = bruit.bloc (1000), d = g;
        // The right channel is the left negated, so swapped or merged rings would show.
        for (auto& x : d)
            x = -x;
        // The input is kept before the call because blocks are processed in place.
        vus.insert (vus.end(), g.begin(), g.end());
        aide::traiter (*m, g, d, 1000);
        EXPECT_LE (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)) - AccesMoteur::nbLus (AccesMoteur::anneaux (*m)), (std::uint64_t) AnneauxCapture::tailleAnneau);
        // Blocks 0 to 130 bring 131000 frames and fit. Block 131 is the first to overflow, and the
        // count then rises by one per block, not per lost frame, to 9 after block 139.
        EXPECT_EQ (AccesMoteur::anneaux (*m).debordementsComptes(), bloc < 131 ? 0 : bloc - 130);
    }
    EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)), (std::uint64_t) AnneauxCapture::tailleAnneau);
    for (int n = 0; n < AnneauxCapture::tailleAnneau; n += 97)
    {
        ASSERT_EQ (AccesMoteur::anneaux (*m).gauche ((size_t) n), vus[(size_t) n]);
        ASSERT_EQ (AccesMoteur::anneaux (*m).droite ((size_t) n), -vus[(size_t) n]);
    }

    // Once the worker drops what waits, capture resumes where it stopped, across the wrap.
    AccesMoteur::anneaux (*m).abandonner();
    auto g = bruit.bloc (1000), d = g;
    const auto entree = g;
    aide::traiter (*m, g, d, 1000);
    // The written count keeps growing past the ring size; it is a running total, not a position
    // that wraps.
    EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)), (std::uint64_t) AnneauxCapture::tailleAnneau + 1000);
    EXPECT_EQ (AccesMoteur::anneaux (*m).gauche (999), entree[999]);

    // Not listening: nothing is captured.
    AccesMoteur::anneaux (*m).ecouter (false);
    aide::traiter (*m, g, d, 1000);
    EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)), (std::uint64_t) AnneauxCapture::tailleAnneau + 1000);
}

TEST (TempsReel, MonoEtCanauxManquants)
{
    // One channel, or a missing or repeated second pointer: both rings get channel 0 and it
    // is filtered once. The output must match a true mono call bit for bit.
    aide::Bruit bruit;
    const auto entree = bruit.bloc (3000);
    std::vector<float> reference;
    for (int variante = 0; variante < 3; ++variante)
    {
        auto m = aide::moteur();
        aide::publier (*m, aide::alternes (6.0f));
        auto x = entree;
        for (int debut = 0; debut < 3000; debut += 300)
        {
            // Variant 0 announces one channel, 1 passes a null second pointer and 2 repeats the
            // first. In the last, filtering both channels would apply the correction twice to the
            // same buffer.
            float* canaux[2] = { x.data() + debut, variante == 1 ? nullptr : x.data() + debut };
            m->traiter (canaux, variante == 0 ? 1 : 2, 300, 1.0f, false);
        }
        // Makes sure the correction acts; otherwise the comparisons with the mono call would pass
        // on untouched sound.
        EXPECT_NE (x, entree);
        if (variante == 0)
            reference = x;
        else
            EXPECT_EQ (x, reference) << variante;
        for (int n = 0; n < 3000; ++n)
            ASSERT_EQ (AccesMoteur::anneaux (*m).droite ((size_t) n), AccesMoteur::anneaux (*m).gauche ((size_t) n));
        // The rings hold the input as it was before filtering, although the buffer itself is
        // overwritten.
        EXPECT_EQ (AccesMoteur::anneaux (*m).gauche (2999), entree[2999]);
    }
}

// A call with no channels, no first channel or no samples returns without touching sound, rings or
// the waiting publication.
TEST (TempsReel, AppelsSansRienATraiter)
{
    auto m = aide::moteur();
    aide::publier (*m, aide::alternes (6.0f));
    std::vector<float> x (64, 0.25f);
    float* canaux[2] = { x.data(), x.data() };
    float* nuls[2] = { nullptr, x.data() };
    m->traiter (nullptr, 2, 64, 1.0f, false);
    m->traiter (canaux, 0, 64, 1.0f, false);
    m->traiter (canaux, -3, 64, 1.0f, false);
    m->traiter (nuls, 2, 64, 1.0f, false);
    m->traiter (canaux, 2, 0, 1.0f, false);
    m->traiter (canaux, 2, -5, 1.0f, false);
    EXPECT_EQ (x, std::vector<float> (64, 0.25f));
    EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (*m)), 0u);
    // The gains are still waiting: an empty call must not consume them, and the first real call
    // below takes them up.
    EXPECT_FALSE (AccesMoteur::aRecuDesGains (AccesMoteur::egaliseur (*m)));

    // A third channel is left alone.
    aide::Bruit bruit;
    const auto entree = bruit.bloc (64);
    auto a = entree, b = entree, c = entree;
    float* trois[3] = { a.data(), b.data(), c.data() };
    m->traiter (trois, 3, 64, 1.0f, false);
    EXPECT_NE (a, entree);
    EXPECT_EQ (a, b);
    EXPECT_EQ (c, entree);
}

TEST (TempsReel, EchantillonNonFiniGateAuPlusSonMorceau)
{
    for (float mauvais : { nonNombre, infini, -infini })
    {
        auto propre = aide::moteur(), sale = aide::moteur();
        aide::Bruit bruit;
        const auto entree = bruit.bloc (256);
        auto g1 = entree, d1 = entree, g2 = entree, d2 = entree;
        // Sample 40 lies in the second chunk, samples 32 to 63, so damage may reach sample 63 at
        // most.
        g2[40] = mauvais;
        for (auto* m : { propre.get(), sale.get() })
            aide::publier (*m, aide::alternes (6.0f));
        aide::traiter (*propre, g1, d1, 256);
        aide::traiter (*sale, g2, d2, 256);

        for (int n = 0; n < 40; ++n)
            ASSERT_EQ (g2[(size_t) n], g1[(size_t) n]);
        for (int n = 64; n < 256; ++n)
            ASSERT_TRUE (std::isfinite (g2[(size_t) n])) << mauvais << " at " << n;
        EXPECT_EQ (d2, d1); // the other channel never saw it

        // Memories were reset at the end of the spoilt chunk, so from the next chunk on the
        // channel behaves as one that was silent before it.
        const auto& memoires = AccesMoteur::memoires (AccesMoteur::egaliseur (*sale));
        // The bells run in series, so a bad sample passes from one to the next and each bell's
        // memories have to recover. Index 0 is the left channel, the spoilt one.
        for (int i = 0; i < nbCloches; ++i)
            EXPECT_TRUE (std::isfinite (memoires.s1[i][0]) && std::isfinite (memoires.s2[i][0]));
    }
}

TEST (TempsReel, PreparationEtRemiseAZero)
{
    auto m = aide::moteur();
    aide::publier (*m, aide::alternes (6.0f), {}, 3.0f);
    aide::Bruit bruit;
    auto g = bruit.bloc (48000), d = bruit.bloc (48000);
    // One second of a 3 s fade: stopping midway is what makes a lost or restarted fade visible in
    // the checks below.
    aide::traiter (*m, g, d, 480);
    const double ecoule = AccesMoteur::avanceeDuFondu (AccesMoteur::egaliseur (*m));
    const float applique = AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 5);

    // The reset clears the memories and nothing else.
    m->reinitialiserFiltres();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < nbCloches; ++i)
            EXPECT_TRUE (AccesMoteur::memoires (AccesMoteur::egaliseur (*m)).s1[i][c] == 0.0 && AccesMoteur::memoires (AccesMoteur::egaliseur (*m)).s2[i][c] == 0.0);

    // A new rate keeps the hand-off, the fade and the applied gains.
    m->preparer (22050.0);
    EXPECT_EQ (AccesMoteur::avanceeDuFondu (AccesMoteur::egaliseur (*m)), ecoule);
    EXPECT_EQ (AccesMoteur::gainApplique (AccesMoteur::egaliseur (*m), 5), applique);
    EXPECT_TRUE (AccesMoteur::aRecuDesGains (AccesMoteur::egaliseur (*m)));
    EXPECT_EQ (AccesMoteur::nbBandesActives (AccesMoteur::egaliseur (*m)), 26);
    // Bell 28 is centred above this rate's limit, so its tangent is taken at 0.49 times the rate.
    // Past half the rate the tangent would turn negative.
    EXPECT_NEAR (AccesMoteur::tangente (AccesMoteur::egaliseur (*m), 28), std::tan (nombres::pi * 0.49), 1e-9);
    m->preparer (96000.0);
    // The published band count survives the lower rate, so a higher one brings all 29 bells back
    // from 26.
    EXPECT_EQ (AccesMoteur::nbBandesActives (AccesMoteur::egaliseur (*m)), 29);
}

TEST (TempsReel, PublicationsConcurrentes)
{
    // Every block the audio thread accepts was written whole by one publication: all its
    // fields derive from one value.
    auto m = aide::moteur();
    std::atomic<bool> fini { false };
    // Publishes without pause so that writes often overlap the other thread's reads.
    std::thread ecrivain ([&] {
        aide::Gains gains;
        aide::Table compensation;
        for (int n = 0; ! fini.load(); ++n)
        {
            const int v = 1 + n % 1000000; // keeps every derived value exact in a float
            for (int i = 0; i < nbCloches; ++i)
                gains[(size_t) i] = (float) (v + i);
            for (int e = 0; e < nbCompensations; ++e)
                compensation[(size_t) e] = (float) (2 * v + e);
            // The band count runs from 0 to 30, which covers an empty design as well as the clamp
            // to nbCloches.
            AccesMoteur::transmission (*m).publier (gains.data(), compensation.data(), (float) (v % 7), v % 31);
        }
    });

    std::vector<float> x (16, 0.0f);
    float* canaux[2] = { x.data(), x.data() };
    int acceptes = 0, derniere = 0;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
    // Runs for at least 300 ms, and longer if needed, until 20 publications have been accepted, so
    // a slow machine cannot pass without evidence.
    while (std::chrono::steady_clock::now() < fin || acceptes < 20)
    {
        m->traiter (canaux, 1, 16, 1.0f, false);
        // An unchanged generation means this block took up nothing new, so there is nothing to
        // check.
        if (AccesMoteur::derniereGenerationLue (AccesMoteur::egaliseur (*m)) == derniere)
            continue;
        derniere = AccesMoteur::derniereGenerationLue (AccesMoteur::egaliseur (*m));
        ++acceptes;
        ASSERT_EQ (derniere % 2, 0);
        // Entry 0 holds 2 * v, which gives back the value behind the whole publication. For v =
        // 100 the rest must be 7 bands, a fade of 2 s, gains from 100 to 106 and compensation from
        // 200 upwards.
        const int v = (int) AccesMoteur::compensationVisee (AccesMoteur::egaliseur (*m), 0) / 2;
        const int nb = v % 31;
        ASSERT_EQ (AccesMoteur::nbBandesPubliees (AccesMoteur::egaliseur (*m)), std::min (nb, nbCloches));
        ASSERT_EQ (AccesMoteur::dureeDuFondu (AccesMoteur::egaliseur (*m)), (double) (v % 7));
        // The writer fills every gain, but those at or past the published count must be read as 0.
        for (int i = 0; i < nbCloches; ++i)
            ASSERT_EQ (AccesMoteur::gainCible (AccesMoteur::egaliseur (*m), i), i < nb ? (float) (v + i) : 0.0f) << v;
        for (int e = 0; e < nbCompensations; ++e)
            ASSERT_EQ (AccesMoteur::compensationVisee (AccesMoteur::egaliseur (*m), e), (float) (2 * v + e)) << v;
    }
    fini.store (true);
    ecrivain.join();
    EXPECT_GE (acceptes, 20);
}
