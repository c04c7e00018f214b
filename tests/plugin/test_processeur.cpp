#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "plugin/CompatJuce.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

using matcheq::AccesMoteur;

namespace
{
juce::RangedAudioParameter& parametre (MatchProcessor& p, const char* id)
{
    auto* r = &p.parametre (id);
    EXPECT_NE (r, nullptr) << id;
    return *r;
}
} // namespace

TEST (Processeur, ReponsesFixesAuHote)
{
    MatchProcessor p;
    EXPECT_EQ (p.getName(), "Nuvel");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.3);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Autre");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (7), "");
    EXPECT_EQ (p.getBypassParameter(), &p.parametre (ids::bypass));
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

TEST (Processeur, ParametresDansLOrdreAvecLeursBornes)
{
    MatchProcessor p;
    const struct
    {
        const char* id;
        const char* nom;
        float min, max, defaut, pas;
        const char* label;
    } attendus[] = {
        { ids::amount, "Amount", 0, 200, 50, 0.1f, "%" },
        { ids::bypass, "Bypass", 0, 1, 0, 1, "" },
        { ids::famille, "Famille", 0, 13, 0, 1, "" },
        { ids::cible, "Cible", 0, 3, 0, 1, "" },
        { ids::pente, "Pente", -9, 3, -3, 0.5f, "dB/oct" },
    };
    const auto& liste = p.getParameters();
    ASSERT_EQ (liste.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto& a = attendus[i];
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (liste[i]);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->getParameterID(), a.id);
        EXPECT_EQ (r->getName (100), a.nom);
        EXPECT_EQ (r->getLabel(), a.label);
        EXPECT_EQ (r->getVersionHint(), 1);
        const auto& plage = r->getNormalisableRange();
        EXPECT_FLOAT_EQ (plage.start, a.min) << a.id;
        EXPECT_FLOAT_EQ (plage.end, a.max) << a.id;
        EXPECT_FLOAT_EQ (plage.interval, a.pas) << a.id;
        EXPECT_FLOAT_EQ (r->convertFrom0to1 (r->getDefaultValue()), a.defaut) << a.id;
        EXPECT_FLOAT_EQ (p.valeurBrute (a.id), a.defaut) << a.id;
    }

    auto* famille = dynamic_cast<juce::AudioParameterChoice*> (&p.parametre (ids::famille));
    ASSERT_NE (famille, nullptr);
    ASSERT_EQ (famille->choices.size(), 14);
    EXPECT_EQ (famille->choices[0], "Auto");
    EXPECT_EQ (famille->choices[7], juce::String::fromUTF8 ("Guitare / cordes pincées"));
    EXPECT_EQ (famille->choices[13], "Mix / bus complet");
    EXPECT_EQ (MatchProcessor::nomsCibles(), juce::StringArray ({ "Bruit rose", "Bruit blanc", "Bruit brun", "Pente libre" }));
}

// Amount is shown without decimals and ties go to the even number: 12.5 gives 12 but 13.5 gives
// 14. The slope keeps one decimal, written with a comma.
TEST (Processeur, ValeursEnTexte)
{
    MatchProcessor p;
    const struct
    {
        const char* id;
        float valeur;
        const char* texte;
    } cas[] = {
        { ids::amount, 50.0f, "50 %" },
        { ids::amount, 12.5f, "12 %" },
        { ids::amount, 13.5f, "14 %" },
        { ids::amount, 0.0f, "0 %" },
        { ids::amount, 200.0f, "200 %" },
        { ids::pente, -3.0f, "-3,0 dB/oct" },
        { ids::pente, 1.5f, "1,5 dB/oct" },
        { ids::pente, -9.0f, "-9,0 dB/oct" },
    };
    for (const auto& c : cas)
    {
        auto& r = parametre (p, c.id);
        EXPECT_EQ (r.getText (r.convertTo0to1 (c.valeur), 100), c.texte) << c.id << " " << c.valeur;
    }
}

// Amount accepts loose input: the minus sign of -20 is dropped, the letter in 1e3 is skipped so
// that 13 remains, text without digits gives 0, and 250 is held at the maximum of 200.
TEST (Processeur, TextesEnValeur)
{
    MatchProcessor p;
    const struct
    {
        const char* id;
        const char* texte;
        float valeur;
    } cas[] = {
        { ids::amount, "75 %", 75.0f },
        { ids::amount, "12,5", 12.5f },
        { ids::amount, "-20", 20.0f },
        { ids::amount, "1e3", 13.0f },
        { ids::amount, "abc", 0.0f },
        { ids::amount, "", 0.0f },
        { ids::amount, "250", 200.0f },
        { ids::pente, "-4,5 dB/oct", -4.0f },
        { ids::pente, "2.5", 2.5f },
    };
    for (const auto& c : cas)
    {
        auto& r = parametre (p, c.id);
        // The value goes through a 0 to 1 float and back, hence a tolerance instead of equality.
        EXPECT_NEAR (r.convertFrom0to1 (r.getValueForText (c.texte)), c.valeur, 1e-4) << c.id << " '" << c.texte << "'";
    }
}

TEST (Processeur, DispositionsDeBus)
{
    MatchProcessor p;
    using Set = juce::AudioChannelSet;
    // Input and output must match and be mono or stereo: 5.1 on both sides is refused although the
    // sides are equal, and so is a disabled pair.
    const struct
    {
        Set entree, sortie;
        bool accepte;
    } cas[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::disabled(), false },
    };
    for (const auto& c : cas)
    {
        juce::AudioProcessor::BusesLayout d;
        d.inputBuses.add (c.entree);
        d.outputBuses.add (c.sortie);
        EXPECT_EQ (p.checkBusesLayoutSupported (d), c.accepte) << c.entree.getDescription() << " -> " << c.sortie.getDescription();
    }
    // No bus at all differs from a disabled bus: both lists are empty here, so there is no first
    // bus to look at.
    juce::AudioProcessor::BusesLayout sansBus;
    EXPECT_FALSE (p.checkBusesLayoutSupported (sansBus));
}

TEST (Processeur, NomDePiste)
{
    MatchProcessor p;
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = juce::String::fromUTF8 ("Chœurs");
    p.updateTrackProperties (proprietes);
    EXPECT_EQ (AccesMoteur::partage (AccesProcesseur::moteur (p)).piste(), "Chœurs");
    EXPECT_EQ (p.lectureMoteur().copierInstantane().nomPiste, "Chœurs");

    // A host that reports only a colour leaves the name as it was.
    juce::AudioProcessor::TrackProperties couleurSeule;
    compat::donnerCouleur (couleurSeule, juce::Colours::red);
    p.updateTrackProperties (couleurSeule);
    EXPECT_EQ (AccesMoteur::partage (AccesProcesseur::moteur (p)).piste(), "Chœurs");
    EXPECT_EQ (p.lectureMoteur().copierInstantane().nomPiste, "Chœurs");
}

TEST (Processeur, DetruitJusteApresConstruction)
{
    // The worker thread starts in the constructor; destroying at once must stop and join it.
    for (int i = 0; i < 20; ++i)
    {
        auto p = std::make_unique<MatchProcessor>();
        EXPECT_TRUE (AccesMoteur::sourcesPosees (AccesMoteur::consignes (AccesProcesseur::moteur (*p))));
        p.reset();
    }
}
