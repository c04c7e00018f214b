// The validation battery, part three: the host saves the project while the track plays, the
// parameters are automated and the track is renamed; then every state it saved is loaded into
// a fresh instance, which must hold what was saved and sound as the state says.

#include "Batterie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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

/** Whether an LV2 host's state has its "enabled" port at 0: the host's own bypass, saved beside
    the plug-in's state and restored into the port, apart from the plug-in's "bypass". */
bool bypassDeLHote (const juce::MemoryBlock& etatHote)
{
    const auto texte = etatHote.toString();
    const auto port = texte.indexOf ("lv2:symbol \"enabled\"");
    if (port < 0)
        return false;
    const auto valeur = texte.indexOf (port, "pset:value");
    return valeur >= 0 && texte.substring (valeur + 10).trimStart().getDoubleValue() <= 0.5;
}

/** Whether a saved profile was designed for the settings the saved parameters ask for. */
bool memesReglages (const juce::XmlElement& nuvel)
{
    const auto v = valeurs (nuvel);
    const auto* a = nuvel.getChildByName ("APPRIS");
    if (a == nullptr || v.size() != 5)
        return false;
    return a->getIntAttribute ("famille") == (int) std::lround (v.at ("famille"))
           && a->getIntAttribute ("cible") == (int) std::lround (v.at ("cible"))
           && (std::lround (v.at ("cible")) != 3 || std::abs (a->getDoubleAttribute ("pente") - v.at ("pente")) <= 0.001);
}

/** A fresh instance that took a state over, and what it saved once its worker had settled. */
struct Recharge
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Releve releve;
    juce::MemoryBlock etat;
    std::unique_ptr<juce::XmlElement> nuvel;
    int sauvegardes = 0;
    int perdus = 0; ///< saves made while the worker took the state over that lost the profile
};

/** Loads a state into a fresh instance and plays until its worker has taken the profile over
    and designed for the saved settings (when something was learned), and the output has
    changed when the correction should be heard (five minutes at most: the worker may be
    slow under a sanitizer on a loaded machine). An instance that holds a learned profile does not listen, so a
    correction heard comes from the state. */
Recharge recharger (Format format, const juce::MemoryBlock& etatHote)
{
    Recharge r;
    r.instance = ouvrir (format, frequence, 2);
    if (r.instance == nullptr)
        return r;
    r.instance->setStateInformation (etatHote.getData(), (int) etatHote.getSize());
    Bruit bruit (frequence, true, 3u);
    Conduite conduite;
    conduite.pause = 512;
    const auto attendu = etatNuvel (etatHote);
    const auto v = attendu != nullptr ? valeurs (*attendu) : std::map<juce::String, double> {};
    const bool appris = attendu != nullptr && attendu->getChildByName ("APPRIS") != nullptr
                        && attendu->getChildByName ("APPRIS")->getBoolAttribute ("appris");
    const bool audible = appris && v.count ("bypass") != 0 && v.at ("bypass") < 0.5 && v.at ("amount") >= 1.0
                         && ! bypassDeLHote (etatHote);
    const auto* apprisAttendu = attendu != nullptr ? attendu->getChildByName ("APPRIS") : nullptr;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (300);
    do
    {
        // Saves all along: the worker takes the profile over in the meantime, and every save,
        // before, during or after, must carry it.
        r.releve.ajouter (jouer (*r.instance, bruit, 1024, conduite));
        r.etat = etat (*r.instance);
        r.nuvel = etatNuvel (r.etat);
        ++r.sauvegardes;
        const auto* a = r.nuvel != nullptr ? r.nuvel->getChildByName ("APPRIS") : nullptr;
        if (a == nullptr || apprisAttendu == nullptr || a->getBoolAttribute ("appris") != appris
            || a->getStringAttribute ("spectre") != apprisAttendu->getStringAttribute ("spectre"))
            ++r.perdus;
    } while (r.nuvel != nullptr && std::chrono::steady_clock::now() < limite && r.releve.echantillons < (long) (3600 * frequence)
             && (r.releve.echantillons < (long) (0.3 * frequence)
                 || (appris && ! memesReglages (*r.nuvel)) || (audible && r.releve.differents == 0)));
    return r;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, BatterieEtat, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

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
        // Under a sanitizer on a loaded machine the listen may take many minutes; the loop
        // ends as soon as enough states are kept.
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (600);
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

    // Every state is reloaded twice, which a sanitizer makes slow: a scaled battery reloads
    // fewer, spread evenly from the first (nothing learned yet) to the last (learned).
    if (const int gardes = std::max (6, (int) std::lround ((double) etats.size() * echelle()));
        echelle() < 1.0 && gardes < (int) etats.size())
    {
        std::vector<juce::MemoryBlock> choisis;
        for (int k = 0; k < gardes; ++k)
            choisis.push_back (etats[(size_t) std::lround ((double) k * (double) (etats.size() - 1) / (double) (gardes - 1))]);
        etats = std::move (choisis);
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
        auto b = recharger (GetParam(), etats[i]);
        ASSERT_NE (b.instance, nullptr);
        ASSERT_NE (b.nuvel, nullptr);
        EXPECT_EQ (b.releve.nonFinis, 0);
        EXPECT_EQ (b.perdus, 0) << "saves that lost the loaded profile, out of " << b.sauvegardes;
        for (const auto& [id, v] : valeurs (*b.nuvel))
            EXPECT_NEAR (v, parametresSauves.at (id), 1e-4 * (1.0 + std::abs (v))) << id;
        const auto* apprisRelu = b.nuvel->getChildByName ("APPRIS");
        ASSERT_NE (apprisRelu, nullptr);
        const bool apprisIci = apprisSauve->getBoolAttribute ("appris");
        EXPECT_EQ (apprisRelu->getBoolAttribute ("appris"), apprisIci) << "the learned profile was lost on the way";
        for (const char* attribut : { "spectre", "bruit", "secondes", "reconnue", "confiance", "source", "nom" })
            EXPECT_EQ (apprisRelu->getStringAttribute (attribut), apprisSauve->getStringAttribute (attribut)) << attribut;
        if (memesReglages (*sauve))
            EXPECT_TRUE (apprisRelu->isEquivalentTo (apprisSauve, false))
                << "saved: " << apprisSauve->toString() << "\nreloaded and saved: " << apprisRelu->toString();
        else if (apprisIci)
        {
            EXPECT_TRUE (memesReglages (*b.nuvel)) << "no redesign for the saved settings";
        }

        // Learned and not bypassed: the correction is back, without listening again. Nothing
        // learned: the sound passes untouched.
        const bool audible = parametresSauves.at ("bypass") < 0.5 && parametresSauves.at ("amount") >= 1.0;
        if (! apprisIci)
            EXPECT_EQ (b.releve.differents, 0);
        else if (audible)
        {
            EXPECT_GT (b.releve.differents, 0) << "a learned state did not bring its correction back";
            ++apprisRecharges;
        }

        // And what the new instance saves is stable: loaded again and saved, it is the same.
        auto c = recharger (GetParam(), b.etat);
        ASSERT_NE (c.nuvel, nullptr);
        EXPECT_EQ (c.perdus, 0) << "saves that lost the loaded profile, out of " << c.sauvegardes;
        EXPECT_TRUE (c.nuvel->isEquivalentTo (b.nuvel.get(), false))
            << "first reload: " << b.nuvel->toString() << "\nsecond: " << c.nuvel->toString();
    }
    std::printf ("%s: %zu states saved while playing reloaded, %d learned and audible ones with their correction\n",
                 hote::nomFormat (GetParam()), etats.size(), apprisRecharges);
}
