// The menus an LV2 host builds for the choice parameters. A host reads each scale point's label
// and value from the bundle (JUCE's host does it through lilv, as most LV2 hosts do) and, when
// the user picks an entry, sends that value as the parameter's plain value. The values must
// therefore lie in the parameter's own range (0 … 13 for the family), one per choice, in the
// order of the plug-in's choices; the VST3 build, where the plug-in formats its own texts,
// tells what each choice is called.

#include "Batterie.h"

#include <gtest/gtest.h>

using hote::Format;

namespace
{
/** The choice parameters: name, saved ID, number of choices. */
struct Choix
{
    const char* nom;
    const char* id;
    int nombre;
};
constexpr Choix choix[] = { { "Famille", "famille", 14 }, { "Cible", "cible", 4 } };

/** A label as JUCE's LV2 host holds it: it reads the bundle's UTF-8 bytes one character each
    (a limitation of that host, not of the bundle), so "Bois / flûte" shows as "Bois / flÃ»te". */
juce::String commeLHoteLeLit (const juce::String& texte)
{
    juce::String lu;
    for (auto* octet = texte.toRawUTF8(); *octet != 0; ++octet)
        lu += (juce::juce_wchar) (unsigned char) *octet;
    return lu;
}

/** The texts of the choices as the plug-in itself gives them (through VST3), in the form the
    LV2 host shows them. */
juce::StringArray textes (juce::AudioPluginInstance& vst3, const Choix& c)
{
    juce::StringArray t;
    auto* p = hote::parametre (vst3, c.nom);
    if (p == nullptr)
        return t;
    for (int i = 0; i < c.nombre; ++i)
        t.add (commeLHoteLeLit (p->getText ((float) i / (float) (c.nombre - 1), 1024)));
    return t;
}

/** The parameter value the plug-in saved in the state, or −1. */
double valeurSauvee (juce::AudioPluginInstance& instance, const char* id)
{
    juce::MemoryBlock etat;
    instance.getStateInformation (etat);
    const auto nuvel = batterie::etatNuvel (etat);
    if (nuvel == nullptr)
        return -1;
    for (auto* p : nuvel->getChildWithTagNameIterator ("PARAM"))
        if (p->getStringAttribute ("id") == id)
            return p->getDoubleAttribute ("value");
    return -1;
}
} // namespace

TEST (EnumerationsLv2, PointsDEchelleDansLaPlageDuParametre)
{
    auto lv2 = hote::charger (Format::lv2);
    auto vst3 = hote::charger (Format::vst3);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    for (const auto& c : choix)
    {
        SCOPED_TRACE (c.nom);
        const auto attendus = textes (*vst3, c);
        ASSERT_EQ (attendus.size(), c.nombre);
        auto* p = hote::parametre (*lv2, c.nom);
        ASSERT_NE (p, nullptr);

        // One scale point per choice; the host lists their labels in the order of their values.
        ASSERT_EQ (p->getNumSteps(), c.nombre);
        EXPECT_EQ (p->getAllValueStrings().joinIntoString (" | "), attendus.joinIntoString (" | "));

        // The value of the point labelled with choice i is i: the host's normalised value for a
        // label, taken back to the declared range 0 … nombre − 1.
        for (int i = 0; i < c.nombre; ++i)
        {
            EXPECT_NEAR (p->getValueForText (attendus[i]) * (float) (c.nombre - 1), (float) i, 1e-4f) << attendus[i];
            EXPECT_EQ (p->getText ((float) i / (float) (c.nombre - 1), 1024), attendus[i]);
        }
    }
}

TEST (EnumerationsLv2, UnPointDEchelleChoisitSonEntree)
{
    auto lv2 = hote::charger (Format::lv2);
    auto vst3 = hote::charger (Format::vst3);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    for (const auto& c : choix)
    {
        const auto noms = textes (*vst3, c);
        ASSERT_EQ (noms.size(), c.nombre);
        auto* p = hote::parametre (*lv2, c.nom);
        ASSERT_NE (p, nullptr);

        // Each menu entry in turn, from the last one down, as a user picks it in a host's
        // generic interface: the host sends the value of the point with that label.
        for (int i = c.nombre - 1; i >= 0; --i)
        {
            p->setValueNotifyingHost (p->getValueForText (noms[i]));
            silence.clear();
            lv2->processBlock (silence, midi); // the plug-in takes the value on the next block
            EXPECT_EQ (valeurSauvee (*lv2, c.id), (double) i) << c.nom << " \"" << noms[i] << "\"";
        }
    }
}
