#pragma once

#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Helpers shared by the saved-state tests. A processor that is never prepared keeps its worker
// idle, so a restored profile waits in `apprisRestaure` where the tests can read it.
namespace etat
{
inline juce::MemoryBlock sauver (MatchProcessor& p)
{
    juce::MemoryBlock bloc;
    p.getStateInformation (bloc);
    return bloc;
}

inline void charger (MatchProcessor& p, const juce::MemoryBlock& bloc)
{
    p.setStateInformation (bloc.getData(), (int) bloc.getSize());
}

/** Wraps an XML text as the framework does: magic, length, text, zero byte. */
inline juce::MemoryBlock envelopper (const std::string& xml)
{
    juce::MemoryBlock bloc;
    bloc.append ("VC2!", 4);
    const auto n = (juce::uint32) xml.size();
    const juce::uint8 longueur[4] = { (juce::uint8) n, (juce::uint8) (n >> 8), (juce::uint8) (n >> 16), (juce::uint8) (n >> 24) };
    bloc.append (longueur, 4);
    bloc.append (xml.data(), xml.size());
    bloc.append ("", 1);
    return bloc;
}

/** The XML text of a saved state (between the length field and the zero byte). */
inline std::string texte (const juce::MemoryBlock& bloc)
{
    if (bloc.getSize() < 9)
        return {};
    return std::string (static_cast<const char*> (bloc.getData()) + 8, bloc.getSize() - 9);
}

inline void regler (MatchProcessor& p, const char* id, float valeur)
{
    auto* r = &p.parametre (id);
    ASSERT_NE (r, nullptr) << id;
    r->setValueNotifyingHost (r->convertTo0to1 (valeur));
}

inline float valeur (MatchProcessor& p, const char* id)
{
    return p.valeurBrute (id);
}

/** Puts a profile in the published snapshot, as the worker does at the end of a listen. */
inline void publier (MatchProcessor& p, const matcheq::Appris& a)
{
    auto vue = p.lectureMoteur().copierInstantane();
    vue.appris = a;
    matcheq::AccesMoteur::partage (AccesProcesseur::moteur (p)).publier (std::move (vue));
}

/** The profile in force (a restored one, until the worker takes it over), and whether a
    restored profile waits for the worker. */
inline matcheq::Appris restaure (MatchProcessor& p, bool* enAttente = nullptr)
{
    if (enAttente != nullptr)
        *enAttente = matcheq::AccesMoteur::restaurationPendante (matcheq::AccesMoteur::partage (AccesProcesseur::moteur (p)));
    return p.lectureMoteur().profilEnVigueur();
}

inline bool memesBits (const matcheq::Spectre& a, const matcheq::Spectre& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

/** The profile as a save and a load give it back: the doubles as the framework's text of
    them reads (the arrays travel bit for bit). */
inline matcheq::Appris commeRelu (matcheq::Appris a)
{
    auto relu = [] (double x) { return juce::var (x).toString().getDoubleValue(); };
    for (double* champ : { &a.grave, &a.medium, &a.aigu, &a.coups, &a.attaques, &a.largeur, &a.centroide, &a.secondes, &a.confiance })
        *champ = relu (*champ);
    a.pente = (float) relu (a.pente);
    a.reference.secondes = relu (a.reference.secondes);
    return a;
}

/** Field-by-field comparison, floats of the arrays bit for bit. */
inline void comparer (const matcheq::Appris& lu, const matcheq::Appris& attendu)
{
    EXPECT_EQ (lu.appris, attendu.appris);
    EXPECT_TRUE (memesBits (lu.spectre, attendu.spectre)) << "spectre";
    EXPECT_TRUE (memesBits (lu.bruit, attendu.bruit)) << "bruit";
    EXPECT_EQ (lu.aBruit, attendu.aBruit);
    EXPECT_EQ (lu.grave, attendu.grave);
    EXPECT_EQ (lu.medium, attendu.medium);
    EXPECT_EQ (lu.aigu, attendu.aigu);
    EXPECT_EQ (lu.coups, attendu.coups);
    EXPECT_EQ (lu.attaques, attendu.attaques);
    EXPECT_EQ (lu.largeur, attendu.largeur);
    EXPECT_EQ (lu.centroide, attendu.centroide);
    EXPECT_EQ (lu.secondes, attendu.secondes);
    EXPECT_EQ (lu.reconnue, attendu.reconnue);
    EXPECT_EQ (lu.confiance, attendu.confiance);
    EXPECT_EQ (lu.source, attendu.source);
    EXPECT_EQ (lu.nom, attendu.nom);
    EXPECT_EQ (lu.note, attendu.note);
    EXPECT_EQ (lu.aCourbe, attendu.aCourbe);
    EXPECT_TRUE (memesBits (lu.correction, attendu.correction)) << "correction";
    EXPECT_EQ (lu.famille, attendu.famille);
    EXPECT_EQ (lu.cible, attendu.cible);
    EXPECT_EQ (lu.pente, attendu.pente);
    EXPECT_EQ (lu.reference.presente, attendu.reference.presente) << "reference";
    EXPECT_TRUE (memesBits (lu.reference.spectre, attendu.reference.spectre)) << "reference.spectre";
    EXPECT_EQ (lu.reference.nom, attendu.reference.nom);
    EXPECT_EQ (lu.reference.secondes, attendu.reference.secondes);
}
} // namespace etat
