#include "matcheq/Reconnaissance.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace matcheq;

TEST (Reconnaissance, NormalisationDuNom)
{
    const struct
    {
        const char* nom;
        const char* attendu;
    } cas[] = {
        { "Kick_Drum-01", " kick drum 01 " },
        { "Chœurs", " choeurs " },
        { "CHŒUR", " choeur " },
        { "Électrique", " electrique " },
        { "Bœuf", " boeuf " },
        { "Ça", " ca " },
        { "KICK", " kick " },
        { "Tom-Tom", " tom tom " },
        { "Hi-Hat", " hi hat " },
        { "SD2", " sd2 " },
        { "àÂäÅ çÈéÊë ìÍîÏ ñ òÓôõÖ ùÚûÜ", " aaaa ceeee iiii n ooooo uuuu " },
        { "Æ ø ß ý", "         " }, // letters with no plain form become spaces
        { "a  b", " a  b " },       // spaces are not merged
        { "", "  " },
        { "__--", "      " },
        { "x\xC3", " x  " }, // lead byte at the end
        { "\xC3"
          "a",
          "  a " }, // lead byte without a continuation byte
        { "\xC5"
          "a\xC5\x93",
          "  aoe " },
        { "Вас", "        " }, // another script: every byte a space
    };
    for (const auto& c : cas)
        EXPECT_EQ (normaliserNom (c.nom), c.attendu) << c.nom;
}

TEST (Reconnaissance, FamilleDuNom)
{
    const struct
    {
        const char* nom;
        int famille;
    } cas[] = {
        { "KICK", 1 },
        { "Kick_Drum-01", 1 },
        { "Kicker", 1 },    // a word needs a space only where it has one
        { "Bass Drum", 1 }, // list 2 before the basses
        { "BD", 1 },
        { "Drum Bus", 13 }, // the mix list comes first
        { "Master Bus", 13 },
        { "Mix Voix", 13 },
        { "Drum Loop", 4 },
        { "Snare Top", 2 },
        { "SD", 2 },
        { "SD2", 0 },
        { "Hi-Hat", 3 },
        { "HH", 3 },
        { "Harmonica", 12 }, // not a voice, though " harmon" is in the voice list
        { "Harmonium", 8 },
        { "Harmonies", 6 },
        { "Steel Pan", 8 },
        { "Tom-Tom", 4 },
        { "Tomato", 4 },
        { "Flûte", 12 },
        { "Sax Alto", 12 },
        { "Synth Bass", 5 }, // basses before keyboards
        { "808", 5 },
        { "Lead Vox", 6 }, // voices before " lead"
        { "Chœurs", 6 },
        { "Trompette", 10 },
        { "Violoncelle", 11 },
        { "Guitare Électrique", 7 },
        { "Gtr DI", 7 },
        { "Rhodes", 8 },
        { "Synth Pad", 8 }, // " synth" (list 15) before " pad" (list 16)
        { "Pad", 9 },
        { "Nappe Évolutive", 9 },
        { "Audio 3", 0 },
        { "", 0 },
        { "___", 0 },
        { "- - -", 0 },
        { "Бас 808", 5 }, // ASCII words left in another script still count
    };
    for (const auto& c : cas)
        EXPECT_EQ (familleDuNom (normaliserNom (c.nom)), c.famille) << c.nom;
}

TEST (Reconnaissance, FamilleDuSon)
{
    const struct
    {
        double g, m, a, c, l;
        int famille;
        double confiance;
    } cas[] = {
        { 0, 0, 0, 20, 2, 14, 0.0 }, // no usable spectrum
        { 0.8, 0.2, 0, 12, 0, 1, 0.6 },
        { 0.8, 0.2, 0, 9.5, 0, 5, 0.65 }, // c must be above 9.5 for a kick
        { 0.72, 0.28, 0, 12, 0, 4, 0.5 }, // g must be above 0.72: falls to rule 6
        { 0.05, 0.3, 0.65, 3, 0, 3, 0.65 },
        { 0.1, 0.3, 0.6, 3, 0, 14, 0.35 }, // g = 0.1 is neither below 0.1 nor above it
        { 0.2, 0.7, 0.1, 11, 0, 2, 0.5 },
        { 0.2, 0.7, 0.1, 10, 0, 4, 0.5 }, // c = 10 is not above 10
        { 0.4, 0.5, 0.1, 11, 0, 4, 0.5 },
        { 0.3, 0.6, 0.1, 5, 0, 13, 0.45 },
        { 0.3, 0.65, 0.05, 4, 0.5, 9, 0.45 },
        { 0.3, 0.65, 0.05, 5, 0.5, 14, 0.35 },
        { 0.05, 0.65, 0.3, 3, 0.3, 9, 0.45 },
        { 0.05, 0.65, 0.3, 4.5, 0.3, 14, 0.35 },
        { 0.05, 0.65, 0.3, 3, 0.25, 14, 0.35 },
    };
    for (const auto& c : cas)
    {
        const Verdict v = familleDuSon (c.g, c.m, c.a, c.c, c.l);
        EXPECT_EQ (v.famille, c.famille) << c.g << " " << c.m << " " << c.a << " " << c.c << " " << c.l;
        EXPECT_DOUBLE_EQ (v.confiance, c.confiance) << c.g << " " << c.c;
    }
}

TEST (Reconnaissance, LeSonContreditLeNom)
{
    const Verdict charley { familles::charley, 0.65 }, incertain { familles::incertain, 0.35 };
    const struct
    {
        int nom;
        double grave;
        Verdict son;
        int famille;
        double confiance;
        int source;
        bool note;
    } cas[] = {
        { 0, 0.5, charley, 3, 0.65, 2, false }, // no name: the sound, at its own confidence
        { 1, 0.5, charley, 1, 0.9, 1, false },
        { 1, 0.05, charley, 3, 0.5, 2, true }, // a kick with no low end
        { 1, 0.12, charley, 1, 0.9, 1, false },
        { 5, 0.11, incertain, 14, 0.35, 2, true },
        { 3, 0.51, charley, 3, 0.5, 2, true },
        { 3, 0.5, incertain, 3, 0.9, 1, false },
        { 6, 0.71, charley, 3, 0.5, 2, true },
        { 6, 0.7, charley, 6, 0.9, 1, false },
        { 2, 0.95, charley, 2, 0.9, 1, false }, // other families are never overruled
    };
    for (const auto& c : cas)
    {
        const Reconnaissance r = combiner (c.nom, c.son, c.grave);
        EXPECT_EQ (r.reconnue, c.famille) << c.nom << " " << c.grave;
        EXPECT_DOUBLE_EQ (r.confiance, c.confiance) << c.nom << " " << c.grave;
        EXPECT_EQ (r.source, c.source) << c.nom << " " << c.grave;
        EXPECT_EQ (! r.note.empty(), c.note) << c.nom << " " << c.grave;
    }

    EXPECT_EQ (combiner (1, charley, 0.05).note,
               "le nom dit « Kick » mais le son ne colle pas : je me fie au son");
}

namespace
{
Spectre vide()
{
    Spectre s;
    s.fill (niveauVide);
    return s;
}
} // namespace

TEST (Reconnaissance, PartsDuSpectre)
{
    // Points 17 (142.5 Hz) and 18 (160 Hz) straddle 150 Hz; 46 (4064 Hz) and 47 (4561 Hz) 4500 Hz.
    Spectre s = vide();
    s[17] = s[18] = s[46] = s[47] = 0.0f;
    s[30] = -189.0f; // present, though far too quiet to weigh
    s[31] = -191.0f; // empty
    const PartsSpectre p = partagerSpectre (s);
    EXPECT_NEAR (p.grave, 0.25, 1e-12);
    EXPECT_NEAR (p.medium, 0.5, 1e-12);
    EXPECT_NEAR (p.aigu, 0.25, 1e-12);
    EXPECT_NEAR (p.centroide, (frequencePoint (17) + frequencePoint (18) + frequencePoint (46) + frequencePoint (47)) / 4, 1e-6);

    s = vide();
    s[40] = 3.0f;
    s[46] = 3.0f;
    EXPECT_NEAR (partagerSpectre (s).centroide, (frequencePoint (40) + frequencePoint (46)) / 2, 1e-6);
    EXPECT_DOUBLE_EQ (partagerSpectre (s).medium, 1.0);

    const PartsSpectre rien = partagerSpectre (vide());
    EXPECT_EQ (rien.grave + rien.medium + rien.aigu + rien.centroide, 0.0);
}

TEST (Reconnaissance, Coups)
{
    double nombre[nbCasesHisto] {}, energie[nbCasesHisto] {};
    auto remplir = [&] (int bin, double blocs, double carreMoyen) {
        nombre[bin] += blocs;
        energie[bin] += blocs * carreMoyen;
    };

    // 95 blocks at −30 dB and 5 at −10 dB: the loudest 5 % are exactly the loud ones.
    remplir (100, 95, 1e-3);
    remplir (120, 5, 0.1);
    const double attendu = 10 * std::log10 (0.1 / ((95 * 1e-3 + 5 * 0.1) / 100));
    EXPECT_NEAR (mesurerCoups (nombre, energie, -30.0), attendu, 1e-9);

    // Blocks more than 10 dB below the threshold take no part.
    remplir (50, 1000, 1e-8);
    EXPECT_NEAR (mesurerCoups (nombre, energie, -30.0), attendu, 1e-9);
    // With a lower threshold they do: the 5 % quota then reaches into the −30 dB blocks.
    EXPECT_NEAR (mesurerCoups (nombre, energie, -80.0),
                 10 * std::log10 (((5 * 0.1 + 50 * 1e-3) / 55) / ((95 * 1e-3 + 5 * 0.1 + 1000 * 1e-8) / 1100)), 1e-9);

    // The quota runs out inside a bin: that bin contributes its mean level.
    double n2[nbCasesHisto] {}, e2[nbCasesHisto] {};
    n2[100] = 39;
    e2[100] = 39e-3;
    n2[110] = 1;
    e2[110] = 1e-2;
    EXPECT_NEAR (mesurerCoups (n2, e2, -30.0), 10 * std::log10 (((1e-2 + 1e-3) / 2) / (49e-3 / 40)), 1e-9);

    // A steady level has no punch; no blocks, or no threshold, gives 0.
    double n3[nbCasesHisto] {}, e3[nbCasesHisto] {};
    n3[100] = 500;
    e3[100] = 0.5;
    EXPECT_NEAR (mesurerCoups (n3, e3, -30.0), 0.0, 1e-12);
    double n4[nbCasesHisto] {}, e4[nbCasesHisto] {};
    EXPECT_EQ (mesurerCoups (n4, e4, -30.0), 0.0);
    EXPECT_EQ (mesurerCoups (n3, e3, 1000.0), 0.0); // only bin 139 is looked at, and it is empty
    EXPECT_EQ (mesurerCoups (n3, e3, std::nan ("")), 0.0);
}

TEST (Reconnaissance, ProfilComplet)
{
    // A low, steady tone: the sound says "Basse / 808".
    Appris a;
    a.spectre = vide();
    a.spectre[14] = -10.0f;
    a.spectre[13] = a.spectre[15] = -25.0f;
    a.coups = 0.2;
    reconnaitre (a, "");
    EXPECT_GT (a.grave, 0.99);
    EXPECT_EQ (a.reconnue, 5);
    EXPECT_DOUBLE_EQ (a.confiance, 0.65);
    EXPECT_EQ (a.source, 2);
    EXPECT_TRUE (a.nom.empty());
    EXPECT_TRUE (a.note.empty());

    // The name settles it and is kept as given.
    reconnaitre (a, "Sub 808 (final)");
    EXPECT_EQ (a.reconnue, 5);
    EXPECT_DOUBLE_EQ (a.confiance, 0.9);
    EXPECT_EQ (a.source, 1);
    EXPECT_EQ (a.nom, "Sub 808 (final)");

    // A "voice" that is all low end: the sound wins and says why; a later name clears the note.
    reconnaitre (a, "Lead Vox");
    EXPECT_EQ (a.reconnue, 5);
    EXPECT_DOUBLE_EQ (a.confiance, 0.5);
    EXPECT_EQ (a.source, 2);
    EXPECT_EQ (a.note, "le nom dit « Voix » mais le son ne colle pas : je me fie au son");
    reconnaitre (a, "Bass");
    EXPECT_TRUE (a.note.empty());

    // Nothing heard: the fallback family with no confidence.
    Appris muet;
    muet.spectre = vide();
    reconnaitre (muet, "Audio 1");
    EXPECT_EQ (muet.reconnue, 14);
    EXPECT_DOUBLE_EQ (muet.confiance, 0.0);
    EXPECT_EQ (muet.source, 2);
}
