#include "commun/AideEditeur.h"
#include "editor/Interrupteur.h"
#include "editor/Molette.h"
#include "editor/Palette.h"
#include "plugin/Virgule.h"
#include "plugin/Parametres.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

// The Amount knob and the bypass switch driven by synthetic mouse and key events, checked
// through the parameter values and the gestures the host receives.

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

struct Molette_ : ::testing::Test
{
    MatchProcessor processeur;
    Molette molette { processeur.parametre (ids::amount) };
    aide::Hote hote { processeur };

    Molette_() { molette.setBounds (0, 0, 80, 84); }

    float amount() { return aide::valeur (processeur, ids::amount); }

    /** Press at y = 40, drag in `pas` steps to 40 − `montee`, release. */
    void glisser (float montee, ModifierKeys mods = {}, int pas = 10)
    {
        molette.mouseDown (aide::souris (molette, 40, 40, mods));
        // y grows downwards, so a positive montee moves up. A rise of 50 in 25 steps visits 38, 36
        // and so on down to −10, and the release happens where the last step ended. pas must be at
        // least 1.
        for (int i = 1; i <= pas; ++i)
            molette.mouseDrag (aide::souris (molette, 40, 40 - montee * (float) i / (float) pas, mods));
        molette.mouseUp (aide::souris (molette, 40, 40 - montee, mods));
    }
};

TEST_F (Molette_, GlisserVersLeHautMonteUnPourCentParPixelEnUnSeulGeste)
{
    // 300 pixels from the default of 50 would give 350, so the value stops at 200.
    glisser (300.0f);
    EXPECT_FLOAT_EQ (amount(), 200.0f);
    EXPECT_FLOAT_EQ (molette.valeurActuelle(), 200.0f);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);

    // Once at the top, further upward movement is lost; coming down starts from 200.
    glisser (-30.0f);
    EXPECT_FLOAT_EQ (amount(), 170.0f);
}

TEST_F (Molette_, ShiftDonneLeModeFin)
{
    // Shift makes a pixel worth 0.2 %, so 50 pixels add 10. Each of the 25 steps adds only 0.4,
    // which would be lost if the value were rounded at every step.
    glisser (50.0f, ModifierKeys::shiftModifier, 25);
    EXPECT_NEAR (amount(), 60.0f, 1e-3);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);
}

TEST_F (Molette_, AltClicEtDoubleClicRamenentACinquanteSansRienEnvoyerQuandDejaLa)
{
    aide::poser (processeur, ids::amount, 130.0f);
    hote.remettre();

    molette.mouseDown (aide::souris (molette, 40, 40, ModifierKeys::altModifier));
    // The reset is already complete at the press, so this release must not end a second gesture.
    molette.mouseUp (aide::souris (molette, 40, 40, ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (amount(), 50.0f);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);

    // Already at 50: nothing reaches the host, from either gesture.
    hote.remettre();
    molette.mouseDown (aide::souris (molette, 40, 40, ModifierKeys::altModifier));
    molette.mouseDoubleClick (aide::souris (molette, 40, 40, {}, 2));
    // None of the three counts can be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ (hote.valeurs + hote.debuts + hote.fins, 0);

    // Double click outside a drag: one complete gesture back to 50.
    aide::poser (processeur, ids::amount, 20.0f);
    hote.remettre();
    molette.mouseDoubleClick (aide::souris (molette, 40, 40, {}, 2));
    EXPECT_FLOAT_EQ (amount(), 50.0f);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);
}

TEST_F (Molette_, DoubleClicPendantLeGlisserResteDansLeMemeGeste)
{
    aide::poser (processeur, ids::amount, 120.0f);
    hote.remettre();
    // The second press of a double click opens a drag, then the double click arrives.
    molette.mouseDown (aide::souris (molette, 40, 40, {}, 2));
    // The reset happens inside the gesture the press opened. Opening or closing one of its own
    // would break the single begin and end checked below.
    molette.mouseDoubleClick (aide::souris (molette, 40, 40, {}, 2));
    EXPECT_FLOAT_EQ (amount(), 50.0f);
    // The drag continues from 50.
    molette.mouseDrag (aide::souris (molette, 40, 30));
    molette.mouseUp (aide::souris (molette, 40, 30));
    // 10 pixels up from the reset value of 50; a drag that still remembered its start would give
    // 130.
    EXPECT_FLOAT_EQ (amount(), 60.0f);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);
}

TEST_F (Molette_, MoletteDeLaSourisEtFleches)
{
    struct Cas
    {
        const char* quoi;
        float depart;
        std::function<bool (Molette&)> action;
        float attendu;
        bool geste;
    };
    // Builds a wheel action that returns true, so that wheel and key cases share one check. Keys
    // return whether the knob took them.
    const auto roue = [] (float delta, bool inverse, ModifierKeys mods = {}) {
        return [=] (Molette& m) {
            juce::MouseWheelDetails d {};
            d.deltaY = delta;
            d.isReversed = inverse;
            m.mouseWheelMove (aide::souris (m, 40, 40, mods), d);
            return true;
        };
    };
    const auto touche = [] (int code, ModifierKeys mods = {}) {
        return [=] (Molette& m) { return m.keyPressed (KeyPress (code, mods, 0)); };
    };
    // A wheel unit is worth 25 %, so 0.2 adds 5, and a reversed wheel subtracts it. Shift works in
    // opposite ways: it cuts the wheel to a fifth but makes an arrow key move by 10 instead of 1.
    // Input that leaves the value where it was, at a limit or too small, sends no gesture.
    const Cas cas[] = {
        { "roue +0,2", 50, roue (0.2f, false), 55, true },
        { "roue +0,2 inversée", 50, roue (0.2f, true), 45, true },
        { "roue +0,2 Shift", 50, roue (0.2f, false, ModifierKeys::shiftModifier), 51, true },
        { "roue minuscule", 50, roue (1.0e-6f, false), 50, false },
        { "roue au-delà du haut", 190, roue (1.0f, false), 200, true },
        { "haut", 50, touche (KeyPress::upKey), 51, true },
        { "droite Shift", 50, touche (KeyPress::rightKey, ModifierKeys::shiftModifier), 60, true },
        { "bas", 50, touche (KeyPress::downKey), 49, true },
        { "gauche Shift", 5, touche (KeyPress::leftKey, ModifierKeys::shiftModifier), 0, true },
        { "haut à 200", 200, touche (KeyPress::upKey), 200, false },
        { "bas à 0", 0, touche (KeyPress::downKey), 0, false },
    };
    for (const auto& c : cas)
    {
        aide::poser (processeur, ids::amount, c.depart);
        hote.remettre();
        // An arrow key at a limit still counts as handled, so it does not travel on to the parent.
        EXPECT_TRUE (c.action (molette)) << c.quoi;
        EXPECT_NEAR (amount(), c.attendu, 1e-3) << c.quoi;
        EXPECT_EQ (hote.debuts, c.geste ? 1 : 0) << c.quoi;
        EXPECT_EQ (hote.fins, c.geste ? 1 : 0) << c.quoi;
    }
    EXPECT_FALSE (molette.keyPressed (KeyPress (KeyPress::spaceKey))) << "other keys go to the parent";
}

TEST_F (Molette_, LaRoueEstIgnoreePendantUnGlisser)
{
    molette.mouseDown (aide::souris (molette, 40, 40));
    juce::MouseWheelDetails d {};
    // Outside a drag this turn would add 25 and give 75.
    d.deltaY = 1.0f;
    molette.mouseWheelMove (aide::souris (molette, 40, 40), d);
    molette.mouseUp (aide::souris (molette, 40, 40));
    EXPECT_FLOAT_EQ (amount(), 50.0f);
}

TEST (Controles, FermerPendantUnGlisserTermineLeGeste)
{
    MatchProcessor processeur;
    aide::Hote hote (processeur);
    {
        Molette molette (processeur.parametre (ids::amount));
        molette.mouseDown (aide::souris (molette, 40, 40));
        molette.mouseDrag (aide::souris (molette, 40, 20));
    }
    EXPECT_FLOAT_EQ (aide::valeur (processeur, ids::amount), 70.0f);
    EXPECT_EQ (hote.debuts, 1);
    EXPECT_EQ (hote.fins, 1);
}

// Assistive technology reaches the controls through the handler the framework asks each
// component for (getAccessibilityHandler hands it out only to a component in a window).
TEST_F (Molette_, UnCurseurPourLesTechnologiesDAssistance)
{
    molette.setTooltip ("aide");
    const auto acces = molette.createAccessibilityHandler();
    ASSERT_NE (acces, nullptr);
    EXPECT_EQ (acces->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (acces->getTitle(), "Amount");
    EXPECT_EQ (acces->getHelp(), "aide");
    // The interface belongs to the handler, so acces must stay alive as long as valeur is used.
    auto* valeur = acces->getValueInterface();
    ASSERT_NE (valeur, nullptr);
    EXPECT_FALSE (valeur->isReadOnly());
    const auto plage = valeur->getRange();
    ASSERT_TRUE (plage.isValid());
    EXPECT_EQ (plage.getMinimumValue(), 0.0);
    EXPECT_EQ (plage.getMaximumValue(), 200.0);
    EXPECT_EQ (plage.getInterval(), 1.0);

    // The value reads as the knob shows it, whoever set it.
    for (const auto& [v, texte] : { std::pair { 0.0f, "0 %" }, { 50.0f, "50 %" }, { 137.5f, "138 %" }, { 200.0f, "200 %" } })
    {
        // The start values are exact in binary, so the numbers compare equal, while the text
        // rounds to whole percents: 137.5 reads as 138 %.
        aide::poser (processeur, ids::amount, v);
        EXPECT_EQ (valeur->getCurrentValue(), v);
        EXPECT_EQ (valeur->getCurrentValueAsString(), texte);
    }

    // Setting it, by value, by text or by one step, is one complete gesture.
    struct Cas
    {
        const char* quoi;
        float depart;
        std::function<void()> action;
        float attendu;
        bool geste;
    };
    // Values outside the range are held to it, so 250 gives 200 and −5 gives 0. The interval of 1
    // is only a suggested step: 137.5 is kept as it is. A comma works as the decimal mark. Setting
    // the present value, or NaN, changes nothing and sends no gesture.
    const Cas cas[] = {
        { "valeur", 50, [&] { valeur->setValue (137.5); }, 137.5f, true },
        { "texte", 50, [&] { valeur->setValueAsString ("75 %"); }, 75, true },
        { "texte à virgule", 50, [&] { valeur->setValueAsString ("12,5 %"); }, 12.5f, true },
        { "un pas de plus", 50, [&] { valeur->setValue (valeur->getCurrentValue() + plage.getInterval()); }, 51, true },
        { "un pas de moins", 50, [&] { valeur->setValue (valeur->getCurrentValue() - plage.getInterval()); }, 49, true },
        { "au-delà du haut", 190, [&] { valeur->setValue (250.0); }, 200, true },
        { "sous le bas", 10, [&] { valeur->setValue (-5.0); }, 0, true },
        { "la même valeur", 80, [&] { valeur->setValue (80.0); }, 80, false },
        { "pas un nombre", 80, [&] { valeur->setValue (std::numeric_limits<double>::quiet_NaN()); }, 80, false },
    };
    for (const auto& c : cas)
    {
        aide::poser (processeur, ids::amount, c.depart);
        hote.remettre();
        c.action();
        EXPECT_NEAR (amount(), c.attendu, 1e-3) << c.quoi;
        EXPECT_EQ (hote.debuts, c.geste ? 1 : 0) << c.quoi;
        EXPECT_EQ (hote.fins, c.geste ? 1 : 0) << c.quoi;
    }
}

TEST_F (Molette_, SuitLeParametreQuandLHoteLeChange)
{
    // The change is made on the parameter, not on the knob, which must follow at once with no
    // event or message in between.
    aide::poser (processeur, ids::amount, 137.5f);
    EXPECT_FLOAT_EQ (molette.valeurActuelle(), 137.5f);
}

//==============================================================================
struct Interrupteur_ : ::testing::Test
{
    MatchProcessor processeur;
    Interrupteur interrupteur { processeur.parametre (ids::bypass) };
    aide::Hote hote { processeur };

    bool bypass() { return aide::valeur (processeur, ids::bypass) > 0.5f; }
};

TEST_F (Interrupteur_, BasculeALAppuiEnUnGesteComplet)
{
    // The switch acts on the press, so no release is sent, and the right button toggles just as
    // the left one does.
    interrupteur.mouseDown (aide::souris (interrupteur, 10, 10));
    EXPECT_TRUE (bypass());
    EXPECT_TRUE (interrupteur.estActif());
    interrupteur.mouseDown (aide::souris (interrupteur, 10, 10, ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (bypass());
    EXPECT_EQ (hote.debuts, 2);
    EXPECT_EQ (hote.fins, 2);
}

TEST_F (Interrupteur_, EspaceEtEntreeBasculentSansModificateur)
{
    const struct
    {
        // A key pressed with a modifier is left unhandled, so a shortcut such as Ctrl+Space stays
        // available to the parent.
        KeyPress touche;
        bool bascule;
    } cas[] = {
        { KeyPress (KeyPress::spaceKey), true },
        { KeyPress (KeyPress::returnKey), true },
        { KeyPress (KeyPress::spaceKey, ModifierKeys::shiftModifier, 0), false },
        { KeyPress (KeyPress::returnKey, ModifierKeys::altModifier, 0), false },
        { KeyPress (KeyPress::spaceKey, ModifierKeys::ctrlModifier, 0), false },
        { KeyPress ('b'), false },
    };
    for (const auto& c : cas)
    {
        // The switch keeps its state from one case to the next, so each case is compared with the
        // value just before it.
        const bool avant = bypass();
        EXPECT_EQ (interrupteur.keyPressed (c.touche), c.bascule) << c.touche.getTextDescription();
        EXPECT_EQ (bypass(), c.bascule ? ! avant : avant) << c.touche.getTextDescription();
    }
}

TEST_F (Interrupteur_, UnBoutonABasculePourLesTechnologiesDAssistance)
{
    const auto acces = interrupteur.createAccessibilityHandler();
    ASSERT_NE (acces, nullptr);
    EXPECT_EQ (acces->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (acces->getTitle(), "Bypass");
    EXPECT_TRUE (acces->getCurrentState().isCheckable());
    EXPECT_FALSE (acces->getCurrentState().isChecked());

    // Its state follows the parameter, whoever sets it.
    aide::poser (processeur, ids::bypass, 1.0f);
    // The same handler is asked again after each change, so its state has to be read live and not
    // fixed when it was created.
    EXPECT_TRUE (acces->getCurrentState().isChecked());
    aide::poser (processeur, ids::bypass, 0.0f);
    EXPECT_FALSE (acces->getCurrentState().isChecked());

    // Toggling or pressing it flips bypass, each time as one complete gesture.
    hote.remettre();
    // invoke returns false when the control offers no such action, which would make the checks
    // after it pointless.
    ASSERT_TRUE (acces->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (bypass());
    EXPECT_TRUE (acces->getCurrentState().isChecked());
    ASSERT_TRUE (acces->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FALSE (bypass());
    EXPECT_FALSE (acces->getCurrentState().isChecked());
    EXPECT_EQ (hote.debuts, 2);
    EXPECT_EQ (hote.fins, 2);
}

TEST_F (Interrupteur_, SuitLeParametreQuandLHoteLeChange)
{
    aide::poser (processeur, ids::bypass, 1.0f);
    EXPECT_TRUE (interrupteur.estActif());
    aide::poser (processeur, ids::bypass, 0.0f);
    EXPECT_FALSE (interrupteur.estActif());
}

//==============================================================================
TEST (Controles, DessinDeLaMolette)
{
    // Painted on a flat ground: the value arc exists only above 0 %, the pointer always.
    MatchProcessor processeur;
    Molette molette { processeur.parametre (ids::amount) };
    molette.setBounds (0, 0, 80, 84);
    const auto* ancienne = paletteActuelle;
    paletteActuelle = &SOMBRE;

    const auto rendre = [&] (float v) {
        aide::poser (processeur, ids::amount, v);
        return molette.createComponentSnapshot (molette.getLocalBounds(), true, 1.0f);
    };
    // Pointer at −135° (lower left) at 0 %, at 12 o'clock at 100 %.
    const float cx = 40, cy = 42, r = 36;
    const auto pointeur = [&] (const juce::Image& im, float degres) {
        const float a = juce::degreesToRadians (degres);
        return im.getPixelAt (juce::roundToInt (cx + r * std::sin (a)), juce::roundToInt (cy - r * std::cos (a)));
    };
    const auto zero = rendre (0.0f);
    EXPECT_GT (pointeur (zero, -135.0f).getBrightness(), 0.8f);
    // At −90° the track shows, not the value arc's pink.
    EXPECT_EQ (pointeur (zero, -90.0f), SOMBRE.fondPiste);

    const auto cent = rendre (100.0f);
    EXPECT_GT (pointeur (cent, 0.0f).getBrightness(), 0.8f);
    const auto arc = pointeur (cent, -90.0f);
    EXPECT_GT (arc.getRed(), 150) << "the value arc starts pink-blue on the left";
    EXPECT_EQ (pointeur (cent, 90.0f), SOMBRE.fondPiste);
    paletteActuelle = ancienne;
}

TEST (Controles, Virgule)
{
    using matcheq::Arrondi;
    const auto pair = Arrondi::auPair, loin = Arrondi::loinDeZero;
    const char* const moins = matcheq::moinsTypographique;
    const struct
    {
        double valeur;
        int decimales;
        Arrondi arrondi;
        const char* moins;
        const char* texte;
    } cas[] = {
        { 2.345f, 1, pair, "-", "2,3" },
        { -0.04f, 1, pair, "-", "0,0" },
        { -0.06f, 1, pair, "-", "-0,1" },
        { 12.0f, 0, loin, "-", "12" },
        { -9.0f, 0, loin, "-", "-9" },
        { 0.3f, 0, loin, "-", "0" },
        { -0.3f, 0, loin, "-", "0" },
        { 2.4f, 1, pair, "-", "2,4" },
        { 10.25f, 2, pair, "-", "10,25" },
        // Halves, each way: the Amount, the seconds learned and the confidence go to the even
        // neighbour, and so do decimals (the report's 31,25 Hz band reads "31,2 Hz").
        { 12.5, 0, pair, "-", "12" },
        { 13.5, 0, pair, "-", "14" },
        { 12.5, 0, loin, "-", "13" },
        { 31.25, 1, pair, "-", "31,2" },
        { 31.25, 1, loin, "-", "31,3" },
        { 0.125, 2, pair, "-", "0,12" },
        { 0.125, 2, loin, "-", "0,13" },
        { 31.26, 1, pair, "-", "31,3" },
        { 31.24, 1, loin, "-", "31,2" },
        // A negative half that rounds to zero is zero, either way it rounds.
        { -0.5, 0, pair, "-", "0" },
        { -0.5, 0, loin, "-", "-1" },
        { -2.5, 0, pair, moins, "\xe2\x88\x92"
                                "2" },
        { -3.0, 0, pair, moins, "\xe2\x88\x92"
                                "3" },
        { -0.04, 1, pair, moins, "0,0" },
        { -0.3, 0, pair, moins, "0" }, // a slope that rounds to 0 has no sign
        { 48000.0, 0, pair, moins, "48000" },
    };
    for (const auto& c : cas)
        EXPECT_EQ (virgule (c.valeur, c.decimales, c.arrondi, c.moins), juce::String::fromUTF8 (c.texte))
            << c.valeur << " / " << c.decimales << " / " << (c.arrondi == pair ? "pair" : "loin");
}
} // namespace
