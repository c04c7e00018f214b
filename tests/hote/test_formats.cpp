#include "Hote.h"
#include "commun/Signaux.h"

#include <gtest/gtest.h>

#include <cstdint>

using hote::Format;

// The plug-in's identity in saved projects (see IdentifiantsGardesDansLesProjets).
#define URI_LV2 "https://bramlet.audio/plugins/nuvel"
namespace
{
constexpr int UID_VST3 = -1464285174;
constexpr int UID_VST3_ANCIEN = -1218268830;
} // namespace

class Formats : public ::testing::TestWithParam<Format>
{
};

INSTANTIATE_TEST_SUITE_P (Hote, Formats, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (Formats, IdentiteEtReponsesFixes)
{
    auto instance = hote::charger (GetParam());
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Nuvel");
    if (GetParam() == Format::vst3) // LV2 has no way to report a tail
    {
        EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.3);
    }
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Bramlet");
    if (GetParam() == Format::vst3) // JUCE's LV2 hosting leaves the version out of the description
    {
        EXPECT_EQ (instance->getPluginDescription().version, NUVEL_VERSION);
    }
}

// What a host saves in its projects to find the plug-in and its parameters again: the LV2 URI,
// the VST3 class ID (which a JUCE host hashes into the description's two IDs) and the parameter
// IDs. They are the values of the first builds (JUCE 7): a project saved with any build must
// open with every later one, whichever JUCE builds it.
TEST_P (Formats, IdentifiantsGardesDansLesProjets)
{
    auto instance = hote::charger (GetParam());
    ASSERT_NE (instance, nullptr);
    const bool vst3 = GetParam() == Format::vst3;
    const auto description = instance->getPluginDescription();
    if (vst3)
    {
        EXPECT_EQ (description.uniqueId, UID_VST3);
        EXPECT_EQ (description.deprecatedUid, UID_VST3_ANCIEN);
    }
    else
    {
        EXPECT_EQ (description.fileOrIdentifier, URI_LV2);
    }

    // Every parameter the host sees, by name and ID, in the host's order: a VST3 parameter's ID
    // is a hash of the plug-in's parameter ID, an LV2 one names its URI (LV2 adds the host's
    // "enabled" port, which JUCE's host shows as a parameter).
    juce::StringArray vus;
    for (auto* p : instance->getParameters())
    {
        auto* heberge = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (heberge, nullptr) << p->getName (100);
        vus.add (p->getName (100) + " = " + heberge->getParameterID());
    }
    const juce::StringArray attendus = vst3 ? juce::StringArray { "Amount = 733630552", "Bypass = 773352680",
                                                                  "Famille = 1064505326", "Cible = 94654261",
                                                                  "Pente = 106552650" }
                                            : juce::StringArray { "Bypass = sym:enabled",
                                                                  "Amount = des:" URI_LV2 ":amount",
                                                                  "Bypass = des:" URI_LV2 ":bypass",
                                                                  "Cible = des:" URI_LV2 ":cible",
                                                                  "Famille = des:" URI_LV2 ":famille",
                                                                  "Pente = des:" URI_LV2 ":pente" };
    EXPECT_EQ (vus.joinIntoString ("\n"), attendus.joinIntoString ("\n"));
}

TEST_P (Formats, ParametresTelsQueLHoteLesVoit)
{
    auto instance = hote::charger (GetParam());
    ASSERT_NE (instance, nullptr);

    // Name, default text, and text at another plain value, for each of the five parameters.
    const struct
    {
        const char* nom;
        const char* texteDefaut;
        float autre;
        const char* texteAutre;
    } cas[] = {
        { "Amount", "50 %", 13.5f, "14 %" },
        { "Bypass", nullptr, 1.0f, nullptr },
        { "Famille", "Auto", 5.0f, "Basse / 808" },
        { "Cible", "Bruit rose", 3.0f, "Pente libre" },
        { "Pente", "-3,0 dB/oct", 1.5f, "1,5 dB/oct" },
    };

    // LV2 parameters are an unordered set of URIs, and an LV2 host formats their values
    // itself: order and texts are checked through VST3, names and values through both.
    const bool vst3 = GetParam() == Format::vst3;
    juce::StringArray noms;
    for (auto* p : instance->getParameters())
        noms.add (p->getName (100));
    int precedent = -1;
    for (const auto& c : cas)
    {
        const int index = noms.indexOf (c.nom);
        ASSERT_GE (index, 0) << c.nom << " missing from " << noms.joinIntoString (", ");
        if (vst3)
        {
            EXPECT_GT (index, precedent) << "parameter order: " << noms.joinIntoString (", ");
        }
        precedent = index;

        auto* p = hote::parametre (*instance, c.nom);
        if (! vst3)
            continue;
        if (c.texteDefaut != nullptr)
        {
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100), juce::String::fromUTF8 (c.texteDefaut)) << c.nom;
        }
        if (c.texteAutre != nullptr)
        {
            hote::regler (*instance, c.nom, c.autre);
            EXPECT_EQ (p->getCurrentValueAsText(), juce::String::fromUTF8 (c.texteAutre)) << c.nom;
        }
    }
    EXPECT_EQ (hote::parametre (*instance, "Famille")->getNumSteps(), 14);
    EXPECT_EQ (hote::parametre (*instance, "Cible")->getNumSteps(), 4);
}

TEST_P (Formats, SansApprentissageLeSonPasseIntact)
{
    // An LV2 plug-in has a fixed set of ports: it is loaded in stereo only.
    for (int canaux : { 1, 2 })
    {
        if (canaux == 1 && GetParam() == Format::lv2)
            continue;
        auto instance = hote::charger (GetParam(), 48000.0, 256, canaux);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getTotalNumInputChannels(), canaux);

        kit::Alea alea ((std::uint32_t) canaux);
        juce::AudioBuffer<float> entree (canaux, 48000);
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < entree.getNumSamples(); ++i)
                entree.setSample (c, i, 2.0f * alea.blancf());

        auto sortie = entree;
        hote::traiter (*instance, sortie, 256);
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < entree.getNumSamples(); ++i)
                ASSERT_EQ (sortie.getSample (c, i), entree.getSample (c, i)) << canaux << " ch, sample " << i;
    }
}
