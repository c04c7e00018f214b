// The validation battery, part three: the host saves the project while the track plays, the
// parameters are automated and the track is renamed; then every state it saved is loaded into
// a fresh instance, which must hold what was saved and sound as the state says.

#include "test_batterie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

using hote::Format;
using namespace batterie;

namespace
{
constexpr double frequence = 48000.0;

class BatterieEtat : public ::testing::TestWithParam<Format>
{
};

/** The PARAM values of a saved state, by parameter ID. */
std::map<juce::String, double> valeurs (const juce::XmlElement& nuvel)
{
    std::map<juce::String, double> v;
    for (auto* p : nuvel.getChildWithTagNameIterator ("PARAM"))
        v[p->getStringAttribute ("id")] = p->getDoubleAttribute ("value");
    return v;
}

/** Loads a state into a fresh instance and lets its worker take it over; returns the instance. */
std::unique_ptr<juce::AudioPluginInstance> recharger (Format format, const juce::MemoryBlock& etatHote, Releve& releve)
{
    auto instance = ouvrir (format, frequence, 2);
    if (instance == nullptr)
        return nullptr;
    instance->setStateInformation (etatHote.getData(), (int) etatHote.getSize());
    Bruit bruit (frequence, true, 3u);
    Conduite conduite;
    conduite.pause = 512;
    releve = jouer (*instance, bruit, duree (0.3, frequence, 4096), conduite);
    return instance;
}

} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, BatterieEtat, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& info) { return std::string (hote::nomFormat (info.param)); });

TEST_P (BatterieEtat, SauveEnJouantEtChaqueEtatSeRecharge)
{
    auto instance = ouvrir (GetParam(), frequence, 2);
    ASSERT_NE (instance, nullptr);

    // This thread is the host's message thread: it saves the project every few tens of
    // milliseconds and renames the track, while the audio thread plays the track through the
    // listen and beyond, and another thread automates every parameter.
    std::vector<juce::MemoryBlock> etats;
    const int voulus = std::max (12, (int) (30 * echelle()));
    {
        Lecture lecture (*instance);
        const char* const noms[] = { "Voix lead", "Basse", "Mix bus", "Piste 12", "Nappe", "Overheads" };
        int appris = 0;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (120);
        for (int tour = 0; (int) etats.size() < voulus || appris < voulus / 3; ++tour)
        {
            if (std::chrono::steady_clock::now() > limite)
                break;
            juce::AudioProcessor::TrackProperties piste;
            piste.name = noms[tour % std::size (noms)];
            instance->updateTrackProperties (piste);
            pomper (20);

            // Keep a state now and then while listening, and every one once learned.
            auto e = etat (*instance);
            const auto nuvel = etatNuvel (e);
            ASSERT_NE (nuvel, nullptr) << "a state saved while playing does not read back";
            const auto* a = nuvel->getChildByName ("APPRIS");
            ASSERT_NE (a, nullptr);
            const bool apprisIci = a->getBoolAttribute ("appris");
            appris += apprisIci ? 1 : 0;
            if (apprisIci || tour % 4 == 0)
                etats.push_back (std::move (e));
            if ((int) etats.size() > 2 * voulus)
                etats.erase (etats.begin() + 1); // keep the first ones (nothing learned yet) and the last
        }
        EXPECT_EQ (lecture.nonFinis.load(), 0);
        EXPECT_EQ (lecture.tempsReel.load(), 0) << "allocations or locks in Nuvel's code on the audio thread";
        EXPECT_GE (appris, voulus / 3) << "the plug-in did not learn in " << lecture.secondes.load() << " s of audio";
    }

    int apprisRecharges = 0;
    for (size_t i = 0; i < etats.size(); ++i)
    {
        SCOPED_TRACE ("state " + std::to_string (i));
        const auto sauve = etatNuvel (etats[i]);
        ASSERT_NE (sauve, nullptr);
        const auto* apprisSauve = sauve->getChildByName ("APPRIS");
        ASSERT_NE (apprisSauve, nullptr);
        const auto parametresSauves = valeurs (*sauve);
        ASSERT_EQ (parametresSauves.size(), 5u) << sauve->toString();

        // A fresh instance takes the state: the parameters as saved, the profile as saved. When
        // the saved parameters ask for another family, target or slope than the profile was
        // designed for (the worker had not caught up with the automation), the new instance
        // redesigns from the same learned spectrum.
        Releve premier;
        auto b = recharger (GetParam(), etats[i], premier);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (premier.nonFinis, 0);
        const auto etatB = etat (*b);
        const auto relu = etatNuvel (etatB);
        ASSERT_NE (relu, nullptr);
        for (const auto& [id, v] : valeurs (*relu))
            EXPECT_NEAR (v, parametresSauves.at (id), 1e-4 * (1.0 + std::abs (v))) << id;
        const auto* apprisRelu = relu->getChildByName ("APPRIS");
        ASSERT_NE (apprisRelu, nullptr);
        const bool apprisIci = apprisSauve->getBoolAttribute ("appris");
        EXPECT_EQ (apprisRelu->getBoolAttribute ("appris"), apprisIci);
        for (const char* attribut : { "spectre", "bruit", "secondes", "reconnue", "confiance", "source", "nom" })
            EXPECT_EQ (apprisRelu->getStringAttribute (attribut), apprisSauve->getStringAttribute (attribut)) << attribut;
        const bool memesReglages = apprisSauve->getIntAttribute ("famille") == (int) parametresSauves.at ("famille")
                                && apprisSauve->getIntAttribute ("cible") == (int) parametresSauves.at ("cible")
                                && (parametresSauves.at ("cible") != 3 || std::abs (apprisSauve->getDoubleAttribute ("pente") - parametresSauves.at ("pente")) <= 0.001);
        if (memesReglages)
            EXPECT_TRUE (apprisRelu->isEquivalentTo (apprisSauve, false))
                << "saved: " << apprisSauve->toString() << "\nreloaded and saved: " << apprisRelu->toString();

        // Learned and not bypassed: the correction is back at once, without listening again.
        // Nothing learned: the sound passes untouched.
        const bool audible = parametresSauves.at ("bypass") < 0.5 && parametresSauves.at ("amount") >= 1.0;
        if (! apprisIci)
            EXPECT_EQ (premier.differents, 0);
        else if (audible)
        {
            EXPECT_GT (premier.differents, 0) << "a learned state did not bring its correction back";
            ++apprisRecharges;
        }

        // And what the new instance saves is stable: loaded again and saved, it is the same.
        Releve second;
        auto c = recharger (GetParam(), etatB, second);
        ASSERT_NE (c, nullptr);
        const auto reRelu = etatNuvel (etat (*c));
        ASSERT_NE (reRelu, nullptr);
        EXPECT_TRUE (reRelu->isEquivalentTo (relu.get(), false))
            << "first reload: " << relu->toString() << "\nsecond: " << reRelu->toString();
    }
    std::printf ("%s: %zu states saved while playing, %d learned and audible ones reloaded with their correction\n",
                 hote::nomFormat (GetParam()), etats.size(), apprisRecharges);
}
