// A restored project sounds the same through the built plug-in formats: the state the host
// saves goes through each format's wrapper, and a fresh instance that loads it gives the same
// output as the one that learned, without listening again; and a project with nothing learned,
// loaded onto an instance that corrects, sounds like nothing learned.

#include "Hote.h"
#include "commun/Signaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

using hote::Format;

namespace
{
constexpr double frequence = 48000.0;
constexpr int bloc = 480;

/** A dark, peaky stereo noise, so that the correction is far from flat; one seed, one signal. */
juce::AudioBuffer<float> signal (std::uint32_t graine, double secondes)
{
    juce::AudioBuffer<float> tampon (2, (int) (secondes * frequence));
    kit::Alea alea (graine);
    kit::BruitSombre sombre[2];
    for (int i = 0; i < tampon.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tampon.setSample (c, i, (float) sombre[c](alea.blanc()));
    return tampon;
}

float ecartMax (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int debut = 0)
{
    float ecart = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = debut; i < a.getNumSamples(); ++i)
            ecart = std::max (ecart, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return ecart;
}

/** Plays `source` through the instance until the output first differs from the input (the
    plug-in applies a correction) or the signal ends; returns whether it changed. The first
    `rapides` seconds go a quarter of a second at a time with a pause after each, about 16
    times real time, which the plug-in's worker follows on an idle machine; the rest goes one
    block at a time with the same pause after each, slower than a sound card, so that however
    busy the machine the worker takes every sample and has the time to act. */
bool jouerJusquACorrection (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& source, double rapides = 0.0)
{
    const int morceau = (int) (0.25 * frequence);
    const int finRapide = (int) (rapides * frequence);
    for (int debut = 0; debut < source.getNumSamples();)
    {
        const int n = std::min (debut < finRapide ? morceau : bloc, source.getNumSamples() - debut);
        juce::AudioBuffer<float> entree (2, n);
        for (int c = 0; c < 2; ++c)
            entree.copyFrom (c, 0, source, c, debut, n);
        auto sortie = entree;
        hote::traiter (instance, sortie, bloc);
        if (ecartMax (entree, sortie) > 0)
            return true;
        debut += n;
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }
    return false;
}

/** Plays `source` one block at a time, pausing after each so that the plug-in's worker has
    every chance to run, until a quarter of a second in a row comes out exactly as it went in
    (no correction in force any more) or the source ends. Returns whether it did. */
bool jouerJusquASansCorrection (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& source)
{
    int intactsDeSuite = 0;
    for (int debut = 0; debut + bloc <= source.getNumSamples(); debut += bloc)
    {
        juce::AudioBuffer<float> entree (2, bloc);
        for (int c = 0; c < 2; ++c)
            entree.copyFrom (c, 0, source, c, debut, bloc);
        auto sortie = entree;
        hote::traiter (instance, sortie, bloc);
        intactsDeSuite = ecartMax (entree, sortie) == 0 ? intactsDeSuite + bloc : 0;
        if (intactsDeSuite >= (int) (0.25 * frequence))
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}
} // namespace

class EtatHote : public ::testing::TestWithParam<Format>
{
};

INSTANTIATE_TEST_SUITE_P (Hote, EtatHote, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (EtatHote, ProjetRestaureSonneDeMeme)
{
    auto original = hote::charger (GetParam(), frequence, bloc);
    ASSERT_NE (original, nullptr);
    hote::regler (*original, "Amount", 130.0f);
    hote::regler (*original, "Cible", 3.0f);
    hote::regler (*original, "Pente", -4.5f);

    // About 20 s of sound end the listen; then the correction fades in over 3 s. Should the
    // worker have fallen behind the quick first 24 s, the slow rest lets it catch up.
    ASSERT_TRUE (jouerJusquACorrection (*original, signal (7, 60.0), 24.0)) << "the plug-in did not learn";
    auto fondu = signal (8, 3.5);
    hote::traiter (*original, fondu, bloc);

    juce::MemoryBlock etat;
    original->getStateInformation (etat);
    ASSERT_GT (etat.getSize(), 0u);

    auto restaure = hote::charger (GetParam(), frequence, bloc);
    ASSERT_NE (restaure, nullptr);
    restaure->setStateInformation (etat.getData(), (int) etat.getSize());

    // The worker takes the profile over and fades its correction in over 0.12 s (10 s of
    // sound are too few for a listen of its own to end), played slowly enough that it has the
    // time to, however busy the machine.
    ASSERT_TRUE (jouerJusquACorrection (*restaure, signal (9, 10.0))) << "the restored correction never came";
    auto reprise = signal (10, 0.5);
    hote::traiter (*restaure, reprise, bloc);

    for (const char* nom : { "Amount", "Bypass", "Famille", "Cible", "Pente" })
        EXPECT_EQ (hote::parametre (*restaure, nom)->getValue(), hote::parametre (*original, nom)->getValue()) << nom;

    // The same input through both; once what remains of their different histories in the
    // bells' memories has died out, the outputs are the same.
    const auto entree = signal (99, 2.0);
    auto sortieOriginal = entree, sortieRestaure = entree;
    hote::traiter (*original, sortieOriginal, bloc);
    hote::traiter (*restaure, sortieRestaure, bloc);
    EXPECT_LE (ecartMax (sortieOriginal, sortieRestaure, (int) (0.5 * frequence)), 1e-6f);
    juce::AudioBuffer<float> silence (2, entree.getNumSamples());
    silence.clear();
    EXPECT_GT (ecartMax (sortieRestaure, entree, (int) (0.5 * frequence)), 0.02f * ecartMax (entree, silence))
        << "no correction in force";
}

TEST_P (EtatHote, ProjetSansRienDApprisRestaureSonneSansCorrection)
{
    // What a fresh instance saves: nothing learned.
    juce::MemoryBlock vide;
    {
        auto neuve = hote::charger (GetParam(), frequence, bloc);
        ASSERT_NE (neuve, nullptr);
        neuve->getStateInformation (vide);
        ASSERT_GT (vide.getSize(), 0u);
    }

    auto instance = hote::charger (GetParam(), frequence, bloc);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (jouerJusquACorrection (*instance, signal (7, 40.0))) << "the plug-in did not learn";

    // Another take of the project, with nothing learned, loaded onto the instance that
    // corrects: the correction fades out at once. The 15 s played while waiting are too few
    // for the new listen to end and bring a correction of its own.
    instance->setStateInformation (vide.getData(), (int) vide.getSize());
    ASSERT_TRUE (jouerJusquASansCorrection (*instance, signal (11, 15.0))) << "the previous correction kept playing";

    const auto entree = signal (12, 1.0);
    auto sortie = entree;
    hote::traiter (*instance, sortie, bloc);
    EXPECT_EQ (ecartMax (entree, sortie), 0.0f);
}
