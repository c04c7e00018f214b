/*
 * Checks the editor's visual layer by value: palette entries against literal ARGB words, the
 * look's colours and fonts through its getters, and drawing by reading pixels back from off-screen
 * images. The current palette is a global pointer, so tests that switch it do so under a scoped
 * guard that restores it. The appearance tracker is driven by hand, with a lambda in the place of
 * the system query. The decor tests share a helper that scales the graphics context, which lets
 * one component size be rendered at several pixel densities.
 */
#include "editor/Look.h"
#include "editor/Palette.h"
#include "plugin/CompatJuce.h"
#include "resources/DecorClair.h"
#include "theme/Fond.h"
#include "theme/Suivi.h"

#include <gtest/gtest.h>

// The look and feel, the palettes, the appearance tracker and the picture decor.

namespace
{
/** Selects a palette for one test and puts the previous one back. */
struct AvecPalette
{
    // The initialiser saves the global pointer before the body overwrites it, so nested guards
    // unwind in the right order. Only the address of p is kept: the palette must outlive the
    // guard.
    explicit AvecPalette (const Palette& p) : ancienne (paletteActuelle) { paletteActuelle = &p; }
    ~AvecPalette() { paletteActuelle = ancienne; }
    const Palette* ancienne;
};

TEST (Palettes, EntreesEnPlace)
{
    // One entry of each group of the record, and the two intensities: a shifted entry shows here.
    EXPECT_EQ (SOMBRE.fondFenetre.getARGB(), 0xff08080cu);
    EXPECT_EQ (SOMBRE.ambre.getARGB(), 0xffffcf8au);
    EXPECT_EQ (SOMBRE.surlignageMenu.getARGB(), 0xff2c1e29u);
    EXPECT_EQ (SOMBRE.fondEtat.getARGB(), 0xff0e0e16u);
    EXPECT_EQ (SOMBRE.contourInfobulle.getARGB(), 0xff55555fu);
    // Alpha takes part in the comparison: 0x66 is 102 out of 255, or 40 % opaque.
    EXPECT_EQ (SOMBRE.selectionSaisie.getARGB(), 0x6642a2c8u);
    EXPECT_EQ (SOMBRE.encreGrille.getARGB(), 0xffffffffu);
    EXPECT_EQ (CLAIR.fondFenetre.getARGB(), 0xfff4f3f8u);
    EXPECT_EQ (CLAIR.vertApplique.getARGB(), 0xff1d8f50u);
    EXPECT_EQ (CLAIR.boutonEnfonce.getARGB(), 0xfffbe6f0u);
    EXPECT_EQ (CLAIR.contourSurvol.getARGB(), 0xffa8a5bau);
    // White with zero alpha, which as an ARGB word differs from transparent black.
    EXPECT_EQ (CLAIR.fondSaisie.getARGB(), 0x00ffffffu);
    EXPECT_EQ (CLAIR.encreGrille.getARGB(), 0xff17151fu);
    EXPECT_FLOAT_EQ (SOMBRE.intensiteGrille, 1.0f);
    EXPECT_FLOAT_EQ (CLAIR.intensiteTeinte, 1.6f);
}

TEST (Look, TableDeCouleursDeLaPaletteCourante)
{
    for (const Palette* p : { &SOMBRE, &CLAIR })
    {
        AvecPalette avec (*p);
        // Built after the guard and without a call to appliquer, so the constructor itself must
        // fill the table from the palette current at that moment.
        Look look;
        // 0x99 is 153 out of 255, or 60 %. The cast picks the integer overload of withAlpha; the
        // float one expects 0 to 1.
        EXPECT_EQ (look.findColour (juce::ComboBox::focusedOutlineColourId), p->rose.withAlpha ((juce::uint8) 0x99));
        EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), p->fondListe);
        EXPECT_EQ (look.findColour (juce::PopupMenu::headerTextColourId), p->texteDiscret);
        EXPECT_EQ (look.findColour (juce::TextButton::buttonOnColourId), p->boutonEnfonce);
        EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (look.findColour (juce::TooltipWindow::outlineColourId), p->contourInfobulle);
    }
    // appliquer follows a palette change.
    AvecPalette clair (CLAIR);
    Look look;
    // A plain assignment is enough here: the guard above restores the pointer it saved, whatever
    // the value is by then.
    paletteActuelle = &SOMBRE;
    look.appliquer();
    EXPECT_EQ (look.findColour (juce::Slider::trackColourId), SOMBRE.rose);
}

TEST (Look, Polices)
{
    Look look;
    juce::Slider curseur;
    curseur.setTextBoxStyle (juce::Slider::TextBoxRight, false, 86, 24);
    curseur.setLookAndFeel (&look);
    curseur.setBounds (0, 0, 176, 34);
    // The slider creates its text box as a child label, so it is found by type among the children.
    juce::Label* boite = nullptr;
    for (auto* enfant : curseur.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (enfant))
            boite = l;
    ASSERT_NE (boite, nullptr);
    const auto fonte = look.getLabelFont (*boite);
    EXPECT_EQ (fonte.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_TRUE (fonte.isBold());
    EXPECT_FLOAT_EQ (fonte.getHeight(), 12.5f);

    // Outside a slider, a label must keep the font it was given.
    juce::Label autre;
    autre.setFont (police (17.0f, false));
    EXPECT_EQ (look.getLabelFont (autre), autre.getFont());

    juce::TextButton bouton ("X");
    const auto fonteBouton = look.getTextButtonFont (bouton, 80);
    EXPECT_FLOAT_EQ (fonteBouton.getHeight(), 12.0f);
    EXPECT_TRUE (fonteBouton.isBold());
    EXPECT_FLOAT_EQ (fonteBouton.getExtraKerningFactor(), 0.14f);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.5f);
    // Components refer to the look without owning it, so the slider is detached before the local
    // look goes away.
    curseur.setLookAndFeel (nullptr);
}

TEST (Look, BoutonEtListeDessines)
{
    AvecPalette sombre (SOMBRE);
    Look look;
    juce::TextButton bouton;
    bouton.setSize (112, 32);
    juce::Image image (juce::Image::ARGB, 112, 32, true);
    const auto dessiner = [&] (bool survol, bool enfonce) {
        // The image is reused for each state; without this, partly covered edge pixels would blend
        // with the previous drawing.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        // Red appears in none of the expected colours: the fill must come from the palette, not
        // from this argument.
        look.drawButtonBackground (g, bouton, juce::Colours::red, survol, enfonce);
        // The centre (112 / 2, 32 / 2) gives the fill, and the middle of the top row gives the
        // outline, away from the corners.
        return std::pair { image.getPixelAt (56, 16), image.getPixelAt (56, 0) };
    };
    // Pressed wins over hovered; the outline is pink in both states.
    const struct
    {
        bool survol, enfonce;
        juce::Colour fond, bord;
    } cas[] = {
        { false, false, SOMBRE.bouton, SOMBRE.contourBouton },
        { true, false, SOMBRE.boutonSurvol, SOMBRE.rose },
        { true, true, SOMBRE.boutonEnfonce, SOMBRE.rose },
        { false, true, SOMBRE.boutonEnfonce, SOMBRE.rose },
    };
    for (const auto& k : cas)
    {
        const auto [fond, bord] = dessiner (k.survol, k.enfonce);
        EXPECT_EQ (fond, k.fond);
        // An outline covering only part of its row lowers the alpha, so alpha is forced to 255 and
        // the colour alone is compared.
        EXPECT_EQ (bord.withAlpha ((juce::uint8) 0xff), k.bord) << "outline colour, drawn over one pixel row";
    }

    // The arrow of a disabled list (or of one inside a disabled parent) is faint.
    juce::Component parent;
    juce::ComboBox liste;
    parent.addAndMakeVisible (liste);
    liste.setLookAndFeel (&look);
    liste.setBounds (0, 0, 196, 34);
    const auto fleche = [&] {
        juce::Image im (juce::Image::ARGB, 196, 34, true);
        juce::Graphics g (im);
        look.drawComboBox (g, 196, 34, false, 0, 0, 0, 0, liste);
        // A point on the arrow: 16 units from the right edge, at half of the height of 34.
        return im.getPixelAt (196 - 16, 17);
    };
    EXPECT_EQ (fleche(), SOMBRE.texteSecondaire);
    // A component counts as disabled when a parent is, so the list itself is left untouched.
    parent.setEnabled (false);
    const auto pale = fleche();
    EXPECT_LT (pale.getBrightness(), SOMBRE.texteSecondaire.getBrightness());
    // Faint, yet still brighter than the list background: the arrow must not vanish.
    EXPECT_GT (pale.getBrightness(), SOMBRE.fondListe.getBrightness());
    liste.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (Suivi, RappelUneFoisParChangement)
{
    bool systeme = false;
    std::vector<bool> recus;
    // The first lambda records the reports, the second answers with `systeme`, captured by
    // reference so that the test can flip it.
    bramlet::theme::Suivi suivi ([&] (bool sombre) { recus.push_back (sombre); }, [&] { return systeme; });
    EXPECT_TRUE (recus.empty()) << "not called on construction";
    // The system still answers false, as at construction, so nothing may be reported.
    suivi.verifier();
    systeme = true;
    suivi.verifier();
    // Still true: a second report here would give { true, true, false } at the end.
    suivi.verifier();
    systeme = false;
    suivi.verifier();
    EXPECT_EQ (recus, (std::vector<bool> { true, false }));

    // Without a callback, a change only updates the flag.
    bramlet::theme::Suivi muet ({}, [&] { return systeme; });
    systeme = true;
    muet.verifier();
    EXPECT_TRUE (muet.estSombre());
}

//==============================================================================
/** The decor of a component of `largeur` × `hauteur` painted at `echelle` pixels per unit. */
juce::Image peindre (bramlet::decor::Fond& fond, int largeur, int hauteur, float echelle)
{
    // A zero width still gets a canvas of one pixel, while the decor receives the real size below.
    // For example 460 × 334 at 2.0 gives 920 × 668 pixels.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) largeur * echelle)),
                       juce::jmax (1, juce::roundToInt ((float) hauteur * echelle)), true);
    juce::Graphics g (image);
    // The density travels only through the context's transform; the size passed to dessiner stays
    // in component units.
    g.addTransform (juce::AffineTransform::scale (echelle));
    fond.dessiner (g, largeur, hauteur);
    return image;
}

TEST (Decor, ImageEmbarquee)
{
    // A baseline JPEG (SOF0, no progressive SOF2) of twice the layout.
    ASSERT_GT (decorclair::taille, 1000u);
    EXPECT_EQ (decorclair::donnees[0], 0xff);
    EXPECT_EQ (decorclair::donnees[1], 0xd8);
    bool sof0 = false, sof2 = false;
    // In its compressed data JPEG writes a literal 0xff as ff 00, so a marker pair cannot turn up
    // there by chance.
    for (std::size_t i = 2; i + 1 < decorclair::taille; ++i)
        if (decorclair::donnees[i] == 0xff)
        {
            sof0 = sof0 || decorclair::donnees[i + 1] == 0xc0;
            sof2 = sof2 || decorclair::donnees[i + 1] == 0xc2;
        }
    EXPECT_TRUE (sof0);
    EXPECT_FALSE (sof2);
    const auto image = juce::ImageCache::getFromMemory (decorclair::donnees, (int) decorclair::taille);
    EXPECT_EQ (image.getWidth(), 1840);
    EXPECT_EQ (image.getHeight(), 1336);
    // Plum on the left, slate blue on the right.
    const auto gauche = image.getPixelAt (40, 668), droite = image.getPixelAt (1800, 668);
    // Both samples lie 40 pixels from their side, at mid-height. Here red may fall up to 9 short
    // of blue; on the right blue must lead by more than 20.
    EXPECT_GT (gauche.getRed(), gauche.getBlue() - 10);
    EXPECT_GT (droite.getBlue(), droite.getRed() + 20);
}

TEST (Decor, CacheAuxPixelsPhysiquesEtOmbres)
{
    bramlet::decor::Fond fond (decorclair::donnees, decorclair::taille);
    fond.definirOmbres ({ { 100, 100, 200, 100, 14 } });

    peindre (fond, 460, 334, 1.0f);
    EXPECT_EQ (fond.imageRendue().getWidth(), 460);
    // Equal pixels would not tell a reused image from a new rendering, so the address of the pixel
    // data is compared.
    const void* premiere = compat::donneesPixels (fond.imageRendue());

    // Same physical size: the cache is reused. Twice the density: rendered again, once.
    peindre (fond, 460, 334, 1.0f);
    EXPECT_EQ (compat::donneesPixels (fond.imageRendue()), premiere);
    // The canvas starts transparent, so alpha 255 near its far corner shows that the scaled
    // picture reaches that far.
    const auto dense = peindre (fond, 460, 334, 2.0f);
    EXPECT_EQ (fond.imageRendue().getWidth(), 920);
    EXPECT_EQ (fond.imageRendue().getHeight(), 668);
    EXPECT_EQ (dense.getPixelAt (918, 666).getAlpha(), 255) << "covers the whole component";

    // Replacing the shadows empties the cache.
    fond.definirOmbres ({});
    EXPECT_FALSE (fond.imageRendue().isValid());

    // Too small to hold a pixel: nothing drawn, no cache.
    peindre (fond, 0, 334, 1.0f);
    EXPECT_FALSE (fond.imageRendue().isValid());
}

TEST (Decor, ImageIlisibleDonneUnFondUni)
{
    // Begins with the JPEG bytes ff d8, but holds no picture that could be decoded.
    const unsigned char abime[] = { 0xff, 0xd8, 0x00, 0x01, 0x02 };
    bramlet::decor::Fond fond (abime, sizeof (abime));
    fond.definirOmbres ({ { 40, 40, 120, 60, 10 } });
    const auto image = peindre (fond, 200, 150, 1.0f);
    // The fallback colour, read 35 units clear of the shadow's rectangle on both axes.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff1a1a22));
    // The shadow darkens just below the rectangle's bottom edge (offset 6 down).
    EXPECT_LT (image.getPixelAt (100, 104).getBrightness(), juce::Colour (0xff1a1a22).getBrightness());

    // No data at all must end in the same plain colour as unreadable data.
    bramlet::decor::Fond vide (nullptr, 0);
    EXPECT_EQ (peindre (vide, 10, 10, 1.0f).getPixelAt (5, 5), juce::Colour (0xff1a1a22));
}
} // namespace
