#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/Signaux.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using matcheq::AccesMoteur;

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace
{
/** A prepared processor with a correction (±6 dB bells, a falling compensation) in force at once. */
std::unique_ptr<MatchProcessor> processeurCorrige (bool mono = false)
{
    auto p = std::make_unique<MatchProcessor>();
    if (mono)
    {
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (juce::AudioChannelSet::mono());
        disposition.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p->setBusesLayout (disposition));
    }
    p->prepareToPlay (48000.0, 512);
    float gains[matcheq::nbCloches], compensation[matcheq::nbCompensations] {};
    for (int i = 0; i < matcheq::nbCloches; ++i)
        gains[i] = i % 2 == 0 ? 6.0f : -6.0f;
    for (int e = 0; e < matcheq::nbCompensations; ++e)
        compensation[e] = -0.1f * (float) e;
    AccesMoteur::transmission (AccesProcesseur::moteur (*p)).publier (gains, compensation, 0.0f, matcheq::nbCloches);
    return p;
}

void remplir (juce::AudioBuffer<float>& b, std::uint32_t graine)
{
    // One generator runs on from channel to channel, so left and right hold different noise and a
    // swapped or doubled channel would show.
    kit::Alea alea (graine);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int j = 0; j < b.getNumSamples(); ++j)
            b.setSample (c, j, alea.blancf());
}

bool egaux (const juce::AudioBuffer<float>& a, int ca, const juce::AudioBuffer<float>& b, int cb)
{
    // Compares exactly, with no tolerance, over the length of a; b must be at least as long.
    for (int j = 0; j < a.getNumSamples(); ++j)
        if (a.getSample (ca, j) != b.getSample (cb, j))
            return false;
    return true;
}

void raw (MatchProcessor& p, const char* id, float valeur)
{
    AccesProcesseur::parametres (p).getRawParameterValue (id)->store (valeur);
}
} // namespace

TEST (CheminBloc, SeuilDuBypass)
{
    const struct
    {
        float valeur;
        bool bypass;
    } cas[] = {
        { 0.0f, false },
        { 0.5f, false },
        { 0.51f, true },
        { 1.0f, true },
    };
    for (const auto& c : cas)
    {
        auto p = processeurCorrige();
        raw (*p, ids::bypass, c.valeur);
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer midi;
        remplir (b, 1);
        p->processBlock (b, midi);
        EXPECT_EQ (AccesMoteur::rampe (AccesMoteur::egaliseur (AccesProcesseur::moteur (*p))) < 1.0, c.bypass) << c.valeur;
    }
}

TEST (CheminBloc, FacteurAmountBorne)
{
    const struct
    {
        float valeur;
        double facteur;
    } cas[] = {
        { 200.0f, 2.0 },
        { 250.0f, 2.0 },
        { -10.0f, 0.0 },
        { 73.5f, (double) (73.5f / 100.0f) },
        { 0.0f, 0.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 },
    };
    for (const auto& c : cas)
    {
        auto p = processeurCorrige();
        raw (*p, ids::amount, c.valeur);
        juce::AudioBuffer<float> b (2, 32);
        juce::MidiBuffer midi;
        remplir (b, 2);
        p->processBlock (b, midi);
        EXPECT_EQ (AccesMoteur::amountEnCours (AccesMoteur::egaliseur (AccesProcesseur::moteur (*p))), c.facteur) << c.valeur;
        EXPECT_EQ (p->lectureMoteur().facteur(), (float) c.facteur) << c.valeur;
    }
}

TEST (CheminBloc, CanauxTransmis)
{
    // Mono: one channel reaches the engine (both rings get it). Stereo: two. A buffer with
    // more channels than inputs has the extra ones cleared and left out.
    const struct
    {
        bool mono;
        int canauxTampon;
        int traites;
    } cas[] = {
        { true, 1, 1 },
        { true, 2, 1 },
        { false, 2, 2 },
        { false, 3, 2 },
    };
    for (const auto& c : cas)
    {
        auto p = processeurCorrige (c.mono);
        juce::AudioBuffer<float> b (c.canauxTampon, 256), entree (c.canauxTampon, 256);
        remplir (b, 3);
        entree.makeCopyOf (b);
        juce::MidiBuffer midi;
        p->processBlock (b, midi);

        for (int canal = 0; canal < c.canauxTampon; ++canal)
        {
            if (canal < c.traites)
                EXPECT_FALSE (egaux (b, canal, entree, canal)) << canal;
            else
                EXPECT_EQ (b.getMagnitude (canal, 0, 256), 0.0f) << canal;
        }
        EXPECT_EQ (AccesMoteur::nbEcrits (AccesMoteur::anneaux (AccesProcesseur::moteur (*p))), 256u);
        for (int j = 0; j < 256; ++j)
        {
            ASSERT_EQ (AccesMoteur::anneaux (AccesProcesseur::moteur (*p)).gauche ((size_t) j), entree.getSample (0, j));
            ASSERT_EQ (AccesMoteur::anneaux (AccesProcesseur::moteur (*p)).droite ((size_t) j), entree.getSample (c.traites == 2 ? 1 : 0, j));
        }
    }
}

TEST (CheminBloc, BypassDuHoteGagneEtRelacheEnGlissant)
{
    auto p = processeurCorrige();
    raw (*p, ids::bypass, 0.0f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 32), entree (2, 32);
    const double pas = 32.0 / 48000.0 / 0.03;

    for (int bloc = 0; bloc < 50; ++bloc)
    {
        remplir (b, (std::uint32_t) bloc);
        entree.makeCopyOf (b);
        p->processBlockBypassed (b, midi);
        EXPECT_NEAR (AccesMoteur::rampe (AccesMoteur::egaliseur (AccesProcesseur::moteur (*p))), std::max (1.0 - (bloc + 1) * pas, 0.0), 1e-12);
    }
    EXPECT_TRUE (egaux (b, 0, entree, 0) && egaux (b, 1, entree, 1));

    for (int bloc = 0; bloc < 50; ++bloc)
    {
        remplir (b, (std::uint32_t) bloc);
        p->processBlock (b, midi);
        EXPECT_NEAR (AccesMoteur::rampe (AccesMoteur::egaliseur (AccesProcesseur::moteur (*p))), std::min ((bloc + 1) * pas, 1.0), 1e-12);
    }
}

#if defined(__SSE__) || defined(_M_X64)
TEST (CheminBloc, DenormauxEcrasesEtModeRestaure)
{
    // With a correction in force, an input of denormal samples comes out as exact zeros:
    // the block ran with denormals flushed. The caller's mode is untouched afterwards.
    auto p = processeurCorrige();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    p->processBlock (b, midi);

    const unsigned int modeAppelant = _mm_getcsr() & ~0x8040u; // FTZ and DAZ off
    _mm_setcsr (modeAppelant);
    const float minuscule = std::numeric_limits<float>::denorm_min() * 1000.0f;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 512; ++j)
            b.setSample (c, j, j % 2 == 0 ? minuscule : -minuscule);
    p->processBlock (b, midi);
    EXPECT_EQ (_mm_getcsr(), modeAppelant);
    EXPECT_EQ (b.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (b.getMagnitude (1, 0, 512), 0.0f);
}
#endif
