#include "commun/AideEditeur.h"
#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/EtatsEditeur.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "matcheq/Numerique.h"
#include "plugin/Parametres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using matcheq::AccesMoteur;

// The editor window on a live processor: opening, refresh rules, list texts, slope slider,
// scale of the spectrum view, resize limits, closing and reopening. The processor is never
// prepared, so its worker publishes nothing and a snapshot staged by the test stays in place.

namespace
{
using Contenu = MatchEditor::Contenu;

/** A learned profile with its design at `frequence`: flat −30 dB track, core 12 … 48, and
    a single bell of `gain` dB on band `bande`. */
matcheq::Instantane instantaneAppris (int reconnue = matcheq::familles::voix, int bande = 16, float gain = 6.0f, double frequence = 48000.0)
{
    matcheq::Instantane inst;
    inst.phase = 2;
    inst.appris.appris = true;
    inst.appris.aCourbe = true;
    inst.appris.reconnue = reconnue;
    inst.appris.secondes = 20.0;
    inst.courbe.valide = true;
    inst.courbe.zoneDebut = 6;
    inst.courbe.zoneFin = 54;
    inst.courbe.coeurDebut = 12;
    inst.courbe.coeurFin = 48;
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        // A ripple of ±2 dB around the flat −30 dB target gives the gap figures something to
        // measure.
        inst.courbe.lisse[(size_t) p] = -30.0f + 2.0f * std::sin (0.7f * (float) p);
        inst.courbe.visee[(size_t) p] = -30.0f;
    }
    // A rate of 0 is kept as it is, to stand for an unknown rate, while the band count is worked
    // out as if at 48 kHz.
    inst.cloches.frequence = frequence;
    inst.cloches.nbBandes = matcheq::compterBandes (frequence > 0 ? frequence : 48000.0);
    inst.cloches.gains[(size_t) bande] = gain;
    return inst;
}

/** Independent model of one display bell: an analogue Q = 3 peaking filter on a prewarped axis. */
double cloche (double f, int bande, double gain, double fs)
{
    if (gain == 0.0)
        return 0.0;
    using matcheq::nombres::pi;
    // Bands are a third of an octave apart with band 16 at 1 kHz: band 25 is at 8 kHz, band 2 near
    // 39 Hz.
    const double fc = 1000.0 * std::pow (2.0, (bande - 16) / 3.0);
    const double a = std::pow (10.0, gain / 40.0);
    // The ratio of tangents is the frequency relative to the centre on the warped axis of a
    // digital filter. Both frequencies are capped just under half the sample rate, where the
    // tangent would run off to infinity.
    const double x = std::tan (pi * std::min (f, 0.4999 * fs) / fs) / std::tan (pi * std::min (fc, 0.49 * fs) / fs);
    const double r = 1.0 - x * x;
    // At the centre x is 1 and r is 0, so the ratio becomes a², which is the full gain: 6 dB in
    // gives 6 dB out.
    return 20.0 * std::log10 (std::hypot (r, x * a / 3.0) / std::hypot (r, x / (3.0 * a)));
}

struct Editeur : ::testing::Test
{
    MatchProcessor processeur;
    // Declared after the processor so that it is destroyed first; the editor is built on a
    // reference to it.
    std::unique_ptr<MatchEditor> editeur;

    void publier (const matcheq::Instantane& inst, int generation = -1)
    {
        kit::EtatEditeur etat;
        etat.instantane = inst;
        if (generation >= 0)
            etat.generation = generation;
        kit::poser (AccesProcesseur::moteur (processeur), std::move (etat));
    }

    void valeursAudio (float facteur, float compensation = 0.0f, float fondu = 1.0f)
    {
        kit::EtatEditeur etat;
        etat.affichage = kit::Affichage { facteur, compensation, fondu };
        kit::poser (AccesProcesseur::moteur (processeur), std::move (etat));
    }

    Contenu& ouvrir()
    {
        editeur = std::make_unique<MatchEditor> (processeur);
        // The reference points into the window and ends with it: after editeur.reset() a test must
        // call ouvrir() again.
        return editeur->interieur();
    }
};

TEST_F (Editeur, OuvertureMontreLesDonneesTout_de_suite)
{
    // State is staged before opening, since the refresh inside the constructor has to find it.
    valeursAudio (1.0f);
    publier (instantaneAppris(), 2);
    auto& c = ouvrir();

    EXPECT_EQ (editeur->getWidth(), 920);
    EXPECT_EQ (editeur->getHeight(), 668);
    EXPECT_EQ (paletteActuelle, &SOMBRE);
    // One refresh ran in the constructor: the curves and the scale are there before any tick.
    EXPECT_TRUE (c.vue.courbePrete);
    EXPECT_EQ (c.generationVue, 2);
    // The bell peaks at 6 dB at 1 kHz, but the nearest display point is near 1010 Hz, hence a
    // lower bound instead of an exact value.
    EXPECT_GT (*std::max_element (c.vue.reponse.begin(), c.vue.reponse.end()), 5.0f);
    EXPECT_FALSE (c.grapheSpectre.premier);
    EXPECT_EQ (c.grapheSpectre.vue, &c.vue);
    EXPECT_EQ (c.grapheCorrection.vue, &c.vue);

    // Target "Bruit rose": the slope slider is greyed.
    EXPECT_FALSE (c.curseurPente.isEnabled());
    // JUCE keeps a component's alpha in 8 bits, so 0.35 reads back as 89/255, about 0.349.
    EXPECT_NEAR (c.curseurPente.getAlpha(), 0.35f, 0.003f);

    ASSERT_EQ (c.listeFamille.getNumItems(), 14);
    for (int i = 1; i < 14; ++i)
    {
        // Item ids are one above the index, because a ComboBox reserves id 0 for no selection.
        EXPECT_EQ (c.listeFamille.getItemId (i), i + 1);
        EXPECT_EQ (c.listeFamille.getItemText (i), juce::String::fromUTF8 (matcheq::nomFamille (i).c_str()));
    }
    const char* cibles[] = { "Bruit rose (−3 dB/oct)", "Bruit blanc (0 dB/oct)", "Bruit brun (−6 dB/oct)", "Pente libre" };
    ASSERT_EQ (c.listeCible.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (c.listeCible.getItemText (i), juce::String::fromUTF8 (cibles[i]));
    EXPECT_EQ (c.boutonReecouter.getButtonText(), juce::String::fromUTF8 ("RÉÉCOUTER"));

    const juce::String bulles[] = { c.grapheSpectre.getTooltip(), c.grapheCorrection.getTooltip(),
                                    c.listeFamille.getTooltip(), c.listeCible.getTooltip(),
                                    c.curseurPente.getTooltip(), c.boutonReecouter.getTooltip(),
                                    c.interrupteurBypass.getTooltip(), c.moletteAmount.getTooltip() };
    for (const auto& bulle : bulles)
        EXPECT_TRUE (bulle.isNotEmpty());
    EXPECT_TRUE (c.moletteAmount.getTooltip().contains (juce::String::fromUTF8 ("jusqu'au double à 200 %")));

    EXPECT_EQ (c.moletteAmount.getBounds(), juce::Rectangle<int> (812, 534, 80, 84));
    EXPECT_EQ (c.grapheSpectre.getBounds(), juce::Rectangle<int> (24, 112, 872, 300));
}

TEST_F (Editeur, LeCurseurDePenteNeSertQuAvecLaPenteLibre)
{
    auto& c = ouvrir();
    // Choice 3 is the free slope and choice 2 the brown noise. The slider takes its new state at
    // the refresh, not when the parameter changes.
    aide::poser (processeur, ids::cible, 3.0f);
    c.tic();
    EXPECT_TRUE (c.curseurPente.isEnabled());
    EXPECT_FLOAT_EQ (c.curseurPente.getAlpha(), 1.0f);
    aide::poser (processeur, ids::cible, 2.0f);
    c.tic();
    EXPECT_FALSE (c.curseurPente.isEnabled());
    EXPECT_NEAR (c.curseurPente.getAlpha(), 0.35f, 0.003f);
}

TEST_F (Editeur, PremierChoixDeFamilleMontreCeQueAutoAReconnu)
{
    auto& c = ouvrir();
    EXPECT_EQ (c.listeFamille.getItemText (0), "Auto");
    EXPECT_EQ (c.listeFamille.getText(), "Auto");

    // 14 lies beyond the 13 families in the list and reads as an unsure instrument; 22 has no name
    // and falls back to a question mark.
    const struct
    {
        int reconnue;
        const char* texte;
    } cas[] = {
        { 6, "Auto · Voix" },
        { 14, "Auto · Instrument (pas sûr)" },
        { 1, "Auto · Kick" },
        { 22, "Auto · ?" },
    };
    for (const auto& k : cas)
    {
        // No new generation is given, so the text has to follow the snapshot by itself and not
        // wait for the curves to be recomputed.
        publier (instantaneAppris (k.reconnue));
        c.tic();
        EXPECT_EQ (c.listeFamille.getItemText (0), juce::String::fromUTF8 (k.texte));
        EXPECT_EQ (c.listeFamille.getText(), juce::String::fromUTF8 (k.texte)) << "the closed list follows";
    }

    // A family chosen by hand keeps its own text; the first item still changes underneath.
    aide::poser (processeur, ids::famille, 5.0f);
    publier (instantaneAppris (6));
    c.tic();
    EXPECT_EQ (c.listeFamille.getItemText (0), juce::String::fromUTF8 ("Auto · Voix"));
    EXPECT_EQ (c.listeFamille.getText(), "Basse / 808");
    // Renaming the first item must not write to the parameter: the family chosen by hand is still
    // 5.
    EXPECT_EQ (aide::valeur (processeur, ids::famille), 5.0f);

    // Back to no profile: "Auto" again.
    aide::poser (processeur, ids::famille, 0.0f);
    publier ({});
    c.tic();
    EXPECT_EQ (c.listeFamille.getText(), "Auto");
}

TEST_F (Editeur, LeLecteurDEcranEntendCeQueAutoAReconnu)
{
    // Opened on a profile: the window's opening says nothing.
    publier (instantaneAppris (6));
    auto& c = ouvrir();
    std::vector<juce::String> annonces;
    // Swaps the announcement for a recorder, so that both the wording and the number of
    // announcements can be checked.
    c.annoncer = [&] (const juce::String& texte) { annonces.push_back (texte); };
    c.tic();
    EXPECT_TRUE (annonces.empty());

    // A listen ends, a project is loaded: the new text, once.
    publier (instantaneAppris (1));
    c.tic();
    // The second refresh sees the same text and must stay silent; without that rule the reader
    // would repeat it at every tick.
    c.tic();
    ASSERT_EQ (annonces.size(), 1u);
    EXPECT_EQ (annonces[0], juce::String::fromUTF8 ("Auto · Kick"));
    publier ({});
    c.tic();
    ASSERT_EQ (annonces.size(), 2u);
    EXPECT_EQ (annonces[1], "Auto");

    // A family chosen by hand is what the box shows: nothing changes there to say.
    aide::poser (processeur, ids::famille, 5.0f);
    publier (instantaneAppris (6));
    c.tic();
    EXPECT_EQ (annonces.size(), 2u);
}

TEST_F (Editeur, CourbesAffichees)
{
    auto& c = ouvrir();
    // 200 points evenly spaced on a log axis: index 0 is 20 Hz and index 199 is 20 kHz.
    const auto f200 = [] (int i) { return 20.0 * std::pow (1000.0, i / 199.0); };

    struct Cas
    {
        const char* quoi;
        double fs;
        int bande;
        float gain;
        float facteur;
    };
    const Cas cas[] = {
        { "1 kHz +6 dB à 100 %", 48000.0, 16, 6.0f, 1.0f },
        { "même bande à 50 %", 48000.0, 16, 6.0f, 0.5f },
        { "grave −9 dB à 200 %", 44100.0, 2, -9.0f, 2.0f },
        { "aigu à 32 kHz", 32000.0, 25, 4.0f, 1.0f },
        { "fréquence inconnue = 48 kHz", 0.0, 27, 3.0f, 1.0f },
    };
    int generation = 10;
    for (const auto& k : cas)
    {
        valeursAudio (k.facteur);
        // Each case moves the generation on by 2, so its curves are computed afresh even when the
        // factor is the same as in the case before.
        publier (instantaneAppris (6, k.bande, k.gain, k.fs), generation += 2);
        c.tic();
        const double fs = k.fs > 0 ? k.fs : 48000.0;
        for (int i = 0; i < nbPointsReponse; ++i)
        {
            const double f = f200 (i);
            // The curve is cut to zero from 0.45 of the sample rate up. At 32 kHz that is 14.4
            // kHz, so the last display points are flat; at 48 kHz it is 21.6 kHz and the whole
            // axis is drawn.
            const bool dedans = f < 0.45 * fs;
            // The factor scales the gain in dB before the bell is formed: 6 dB at 50 % is drawn as
            // a 3 dB bell, and −9 dB at 200 % as −18 dB. The full curve next to it ignores the
            // factor.
            EXPECT_NEAR (c.vue.reponse[(size_t) i], dedans ? cloche (f, k.bande, k.gain * k.facteur, fs) : 0.0, 1e-3) << k.quoi << " " << f;
            EXPECT_NEAR (c.vue.reponsePleine[(size_t) i], dedans ? cloche (f, k.bande, k.gain, fs) : 0.0, 1e-3) << k.quoi << " " << f;
        }
        for (int p = 0; p < matcheq::nbPoints; ++p)
        {
            const double f = matcheq::frequencePoint (p);
            EXPECT_NEAR (c.vue.reponse61[(size_t) p], f < 0.45 * fs ? cloche (f, k.bande, k.gain * k.facteur, fs) : 0.0, 1e-3) << k.quoi;
        }
    }

    // Without a learned profile nothing is drawn, whatever the bells hold.
    auto sansProfil = instantaneAppris();
    // Only the learned flag is cleared; the curve stays valid and the bell keeps its 6 dB, so the
    // flag alone must blank the view.
    sansProfil.appris.appris = false;
    publier (sansProfil, generation += 2);
    c.tic();
    EXPECT_FALSE (c.vue.courbePrete);
    for (int i = 0; i < nbPointsReponse; ++i)
        ASSERT_EQ (c.vue.reponse[(size_t) i] + c.vue.reponsePleine[(size_t) i], 0.0f);
}

TEST_F (Editeur, EcartsAvantEtApres)
{
    auto& c = ouvrir();
    auto inst = instantaneAppris();
    valeursAudio (1.0f);
    publier (inst, 4);
    c.tic();
    float avant = 0, detailAvant = 0, apres = 0, detailApres = 0;
    // The gap before is measured with an empty correction, the gap after with the response the
    // view shows at the analysis points, so the figures agree with the drawn curve.
    matcheq::ecarts (inst.courbe, matcheq::Spectre {}, avant, detailAvant);
    matcheq::ecarts (inst.courbe, c.vue.reponse61, apres, detailApres);
    EXPECT_FLOAT_EQ (c.vue.ecartAvant, avant);
    EXPECT_FLOAT_EQ (c.vue.detailAvant, detailAvant);
    EXPECT_FLOAT_EQ (c.vue.ecartApres, apres);
    EXPECT_FLOAT_EQ (c.vue.detailApres, detailApres);
    EXPECT_GT (avant, 0.5f);
    EXPECT_NE (apres, avant);

    // A curve that is not valid leaves the figures as they were.
    inst.courbe.valide = false;
    // The new generation makes the refresh reconsider the figures, so their staying put comes from
    // the invalid curve and not from a skipped update.
    publier (inst, 6);
    c.tic();
    EXPECT_FLOAT_EQ (c.vue.ecartAvant, avant);
}

TEST_F (Editeur, RecalculeSeulementQuandQuelqueChoseABouge)
{
    auto& c = ouvrir();
    valeursAudio (1.0f, -1.0f, 1.0f);
    publier (instantaneAppris (6, 16, 6.0f), 2);
    c.tic();
    const float crete = c.vue.reponse[113]; // 1010 Hz
    ASSERT_GT (crete, 5.0f);

    // Each case draws the 6 dB bell, then puts a 3 dB bell into the snapshot and changes one
    // watched value, or nothing, or too little to matter.
    const struct
    {
        const char* quoi;
        float facteur, compensation, fondu;
        int generation, coeurFin;
        bool recalcul;
    } cas[] = {
        { "rien", 1.0f, -1.0f, 1.0f, 0, 48, false },
        { "facteur +0,00005", 1.00005f, -1.0f, 1.0f, 0, 48, false },
        { "compensation +0,0005 dB", 1.0f, -0.9995f, 1.0f, 0, 48, false },
        { "fondu −0,00005", 1.0f, -1.0f, 0.99995f, 0, 48, false },
        { "facteur +0,001", 1.001f, -1.0f, 1.0f, 0, 48, true },
        { "compensation +0,01 dB", 1.0f, -0.99f, 1.0f, 0, 48, true },
        { "fondu −0,001", 1.0f, -1.0f, 0.999f, 0, 48, true },
        { "génération", 1.0f, -1.0f, 1.0f, 2, 48, true },
        { "cœur", 1.0f, -1.0f, 1.0f, 0, 40, true },
    };
    for (const auto& k : cas)
    {
        valeursAudio (1.0f, -1.0f, 1.0f);
        publier (instantaneAppris (6, 16, 6.0f), AccesMoteur::transmission (AccesProcesseur::moteur (processeur)).derniereGeneration() + 2);
        c.tic();
        const float avant = c.vue.reponse[113];
        ASSERT_NEAR (avant, crete, 1e-6) << k.quoi;

        auto autre = instantaneAppris (6, 16, 3.0f);
        autre.courbe.coeurFin = k.coeurFin;
        publier (autre, AccesMoteur::transmission (AccesProcesseur::moteur (processeur)).derniereGeneration() + k.generation);
        valeursAudio (k.facteur, k.compensation, k.fondu);
        c.tic();
        if (k.recalcul)
            EXPECT_NEAR (c.vue.reponse[113], crete / 2.0f, 0.05f) << k.quoi;
        else
            EXPECT_EQ (c.vue.reponse[113], avant) << k.quoi;
        // Whatever happened, the snapshot itself is always the latest.
        EXPECT_EQ (c.vue.instantane.cloches.gains[16], 3.0f) << k.quoi;
    }
}

TEST_F (Editeur, HautDeLEchelleParPasDeSixDb)
{
    // Nothing above −150 dB yet: the scale keeps its start.
    auto inst = instantaneAppris (6, 16, 0.0f);
    inst.courbe.lisse.fill (-200.0f);
    publier (inst);
    auto& c = ouvrir();
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, -20.0f);
    EXPECT_TRUE (c.grapheSpectre.premier);

    inst.courbe.lisse.fill (-41.0f);
    // One point far below the rest shows that the top follows the highest point and not an
    // average.
    inst.courbe.lisse[3] = -200.0f;
    publier (inst, 2);
    c.tic();
    // Jumps at once: ceil((−41 + 4) / 6) × 6 = −36.
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, -36.0f);
    EXPECT_FALSE (c.grapheSpectre.premier);

    // The live spectrum wins over the learned one; points at −190 dB or below are ignored.
    inst.aDirect = true;
    inst.direct.fill (-300.0f);
    inst.direct[10] = -6.0f; // ceil((−6 + 4) / 6) × 6 = 0 dB
    inst.direct[11] = -190.0f;
    publier (inst);
    c.tic();
    // After the first jump each refresh covers a quarter of the remaining distance: aiming at 0
    // dB, the top goes from −36 to −27 and then to −20.25.
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, -36.0f + 36.0f * 0.25f);
    c.tic();
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, -27.0f + 27.0f * 0.25f);

    // Only positive parts of the correction raise the top.
    inst.cloches.gains[16] = 6.0f;
    inst.direct.fill (-300.0f);
    const int p1k = 34; // 1016 Hz
    // The single audible point sits where the bell peaks. −12 dB plus nearly 6 dB gives about −6
    // dB, whose step is 0 dB, so the top moves a quarter of the way, from −20.25 to about −15.19.
    inst.direct[(size_t) p1k] = -12.0f;
    publier (inst, 4);
    valeursAudio (1.0f);
    c.tic();
    const float m = -12.0f + c.vue.reponse61[(size_t) p1k];
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, -20.25f + (std::ceil ((m + 4.0f) / 6.0f) * 6.0f + 20.25f) * 0.25f);

    // Nothing above −150 dB: the top stays.
    inst.direct.fill (-170.0f);
    inst.courbe.lisse.fill (-170.0f);
    publier (inst);
    const float avant = c.grapheSpectre.hautDb;
    c.tic();
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, avant);
}

TEST_F (Editeur, TailleBorneeAuRapportFixe)
{
    auto& c = ouvrir();
    EXPECT_TRUE (editeur->isResizable());
    const struct
    {
        // The requests cover too large, too small, an exact 1.5 scale, too wide, too tall and the
        // default size.
        int l, h;
    } demandes[] = { { 3000, 3000 }, { 100, 100 }, { 1380, 1002 }, { 1200, 500 }, { 700, 1300 }, { 920, 668 } };
    for (const auto& d : demandes)
    {
        editeur->setBoundsConstrained ({ 0, 0, d.l, d.h });
        const int l = editeur->getWidth(), h = editeur->getHeight();
        // The limits are two thirds and twice the 920 × 668 layout: 613 × 445 and 1840 × 1336 once
        // in whole pixels.
        EXPECT_TRUE (l >= 613 && l <= 1840 && h >= 445 && h <= 1336) << d.l << "x" << d.h << " gives " << l << "x" << h;
        // Whole pixels cannot hold the ratio exactly, hence the small tolerance.
        EXPECT_NEAR ((double) l / (double) h, 920.0 / 668.0, 0.004) << d.l << "x" << d.h << " gives " << l << "x" << h;
        // The content keeps its layout size and is scaled as a whole.
        EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 920, 668));
        const auto t = c.getTransform();
        // The scale comes from the width, is the same on both axes and has no offset; 1380 pixels
        // wide gives 1.5.
        EXPECT_FLOAT_EQ (t.mat00, (float) l / 920.0f);
        EXPECT_FLOAT_EQ (t.mat11, t.mat00);
        EXPECT_FLOAT_EQ (t.mat02, 0.0f);
        EXPECT_FLOAT_EQ (t.mat12, 0.0f);
    }
    editeur->setBoundsConstrained ({ 0, 0, 3000, 3000 });
    EXPECT_EQ (editeur->getBounds(), juce::Rectangle<int> (0, 0, 1840, 1336));
    editeur->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (editeur->getBounds(), juce::Rectangle<int> (0, 0, 613, 445));
    editeur->setBoundsConstrained ({ 0, 0, 1380, 1002 });
    EXPECT_EQ (editeur->getBounds(), juce::Rectangle<int> (0, 0, 1380, 1002));
    const auto* limites = editeur->getConstrainer();
    EXPECT_NEAR (limites->getFixedAspectRatio(), 920.0 / 668.0, 1e-12);
}

TEST_F (Editeur, FermerEtRouvrirRepartDeZero)
{
    valeursAudio (1.0f);
    auto inst = instantaneAppris();
    publier (inst, 2);
    {
        auto& c = ouvrir();
        inst.courbe.lisse.fill (-5.0f);
        // Published under the same generation, so reopening later finds the engine exactly where
        // the first window left it.
        publier (inst);
        for (int i = 0; i < 3; ++i)
            c.tic();
        EXPECT_NE (c.grapheSpectre.hautDb, -20.0f);
        editeur.reset();
    }
    EXPECT_EQ (paletteActuelle, &SOMBRE) << "the palette stays dark after the window closes";

    // The engine has not moved, yet the new window computes its curves on its first refresh
    // and jumps straight to the scale of the data.
    auto& c = ouvrir();
    EXPECT_EQ (c.generationVue, 2);
    EXPECT_GT (c.vue.reponse[113], 5.0f);
    EXPECT_FLOAT_EQ (c.grapheSpectre.hautDb, 6.0f); // ceil((−5 + 6 + 4) / 6) × 6
}

TEST_F (Editeur, ReecouterDemandeUneSeuleFois)
{
    auto& c = ouvrir();
    EXPECT_FALSE (AccesMoteur::reecouteDemandee (AccesMoteur::consignes (AccesProcesseur::moteur (processeur))));
    c.boutonReecouter.triggerClick();
    c.boutonReecouter.triggerClick();
    // The clicks arrive as messages: once the first has set the request, the second is delivered too.
    ASSERT_TRUE (aide::pomperJusqua ([&] { return AccesMoteur::reecouteDemandee (AccesMoteur::consignes (AccesProcesseur::moteur (processeur))); }, 10000));
    aide::viderFile();
    EXPECT_TRUE (AccesMoteur::consignes (AccesProcesseur::moteur (processeur)).prendreReecoute());
    EXPECT_FALSE (AccesMoteur::reecouteDemandee (AccesMoteur::consignes (AccesProcesseur::moteur (processeur))));
}

TEST_F (Editeur, LeMinuteurRafraichitSansAide)
{
    auto& c = ouvrir();
    // Nothing is staged yet, so the constructor's refresh found no curve and whatever appears
    // later must come from the timer.
    EXPECT_FALSE (c.vue.courbePrete);
    valeursAudio (1.0f);
    publier (instantaneAppris(), 8);
    // A tick every 66 ms, however late on a loaded machine.
    EXPECT_TRUE (aide::pomperJusqua ([&] { return c.vue.courbePrete && c.generationVue == 8; }, 30000));
    EXPECT_TRUE (c.vue.courbePrete);
    EXPECT_EQ (c.generationVue, 8);
}

TEST_F (Editeur, LesCommandesPilotentLesParametres)
{
    auto& c = ouvrir();
    aide::Hote hote (processeur);
    c.interrupteurBypass.mouseDown (aide::souris (c.interrupteurBypass, 20, 16));
    EXPECT_EQ (aide::valeur (processeur, ids::bypass), 1.0f);
    // The parameter changes at the press itself, while the view learns of it at the refresh.
    c.tic();
    EXPECT_TRUE (c.vue.bypass);

    // List ids are one above the parameter value: id 4 sets target 3, and id 8 below sets family
    // 7.
    c.listeCible.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (aide::valeur (processeur, ids::cible), 3.0f);
    c.listeFamille.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (aide::valeur (processeur, ids::famille), 7.0f);
    // With the target now on the free slope, this refresh enables the slider before it is moved.
    c.tic();
    c.curseurPente.setValue (1.5, juce::sendNotificationSync);
    EXPECT_EQ (aide::valeur (processeur, ids::pente), 1.5f);
    EXPECT_EQ (c.curseurPente.getTextFromValue (1.5), "1,5 dB/oct");

    c.moletteAmount.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (aide::valeur (processeur, ids::amount), 51.0f);
    // As many gestures ended as begun: a host must not be left with one open.
    EXPECT_EQ (hote.debuts, hote.fins);
    EXPECT_GE (hote.debuts, 4);
}
} // namespace
