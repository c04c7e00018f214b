/*
 * Supplies colours, fonts and drawing for the editor's standard controls. Colours reach the screen
 * by two routes: `appliquer` copies the palette into the colour table, which the combo box drawing
 * reads back, while the button drawing reads `paletteActuelle` directly. After a palette change,
 * `appliquer` must therefore run again, or the two kinds of control will show different palettes.
 */
#include "Look.h"

#include "Palette.h"

Look::Look()
{
    // Fills the table at once, so `paletteActuelle` must already point to a palette when this
    // object is built.
    appliquer();
}

void Look::appliquer()
{
    using namespace juce;
    const auto& p = *paletteActuelle;
    // These are copies of the palette's colours, not links to it. The text box background and
    // outline are transparent so that a slider's value shows without a frame.
    const std::pair<int, Colour> couleurs[] = {
        { ComboBox::backgroundColourId, p.fondListe },
        { ComboBox::outlineColourId, p.contour },
        { ComboBox::textColourId, p.texte },
        { ComboBox::arrowColourId, p.texteSecondaire },
        { ComboBox::focusedOutlineColourId, p.rose.withAlpha ((uint8) 0x99) },
        { PopupMenu::backgroundColourId, p.fondMenu },
        { PopupMenu::textColourId, p.texte },
        { PopupMenu::headerTextColourId, p.texteDiscret },
        { PopupMenu::highlightedBackgroundColourId, p.surlignageMenu },
        { PopupMenu::highlightedTextColourId, p.texte },
        { TextButton::buttonColourId, p.bouton },
        { TextButton::buttonOnColourId, p.boutonEnfonce },
        { TextButton::textColourOffId, p.texte },
        { TextButton::textColourOnId, p.texte },
        { Slider::trackColourId, p.rose },
        { Slider::backgroundColourId, p.fondPiste },
        { Slider::thumbColourId, p.texte },
        { Slider::textBoxTextColourId, p.texte },
        { Slider::textBoxBackgroundColourId, Colours::transparentBlack },
        { Slider::textBoxOutlineColourId, Colours::transparentBlack },
        { TooltipWindow::backgroundColourId, p.fondInfobulle },
        { TooltipWindow::textColourId, p.texte },
        { TooltipWindow::outlineColourId, p.contourInfobulle },
    };
    // `setColour` replaces an existing entry with the same id, so repeated calls are harmless to
    // the table. It repaints nothing: the caller has to.
    for (const auto& [id, couleur] : couleurs)
        setColour (id, couleur);
}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& bouton, const juce::Colour&,
                                 bool survol, bool enfonce)
{
    // The colour passed in by the framework is ignored, so setting `buttonColourId` on a single
    // button has no effect here.
    const auto& p = *paletteActuelle;
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) juce::jmax (bouton.getWidth() - 1, 0),
                                    (float) juce::jmax (bouton.getHeight() - 1, 0));
    // Pressed wins over hovered, as a pressed button is normally under the pointer too.
    g.setColour (enfonce ? p.boutonEnfonce : survol ? p.boutonSurvol
                                                    : p.bouton);
    g.fillRoundedRectangle (r, 11.0f);
    g.setColour (survol || enfonce ? p.rose : p.contourBouton);
    g.drawRoundedRectangle (r, 11.0f, 1.2f);
}

juce::Font Look::getTextButtonFont (juce::TextButton&, int)
{
    return police (12.0f, true).withExtraKerningFactor (approche);
}

juce::Font Look::getPopupMenuFont()
{
    return police (14.5f, false);
}

void Look::drawComboBox (juce::Graphics& g, int largeur, int hauteur, bool, int, int, int, int,
                         juce::ComboBox& liste)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) largeur - 1.0f, (float) hauteur - 1.0f);
    // Looked up through the component, so a colour set on one particular list overrides the table.
    g.setColour (liste.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 9.0f);
    // Passing true also counts focus held by a child, such as the list's text label.
    g.setColour (liste.findColour (liste.hasKeyboardFocus (true) ? juce::ComboBox::focusedOutlineColourId
                                                                 : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 9.0f, 1.0f);

    const float cx = (float) largeur - 16.0f, cy = (float) hauteur / 2.0f;
    juce::Path fleche;
    // A downward triangle 9 wide, centred 16 pixels from the right edge. `positionComboBoxText`
    // has to leave this space free.
    fleche.addTriangle (cx - 4.5f, cy - 2.0f, cx + 4.5f, cy - 2.0f, cx, cy + 3.5f);
    // isEnabled() is false as soon as a parent is disabled.
    g.setColour (liste.findColour (juce::ComboBox::arrowColourId)
                     .withAlpha ((juce::uint8) (liste.isEnabled() ? 0xff : 0x66)));
    g.fillPath (fleche);
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return police (14.0f, false);
}

void Look::positionComboBoxText (juce::ComboBox& liste, juce::Label& etiquette)
{
    // Stops 24 pixels short of the right edge. In a list 120 wide the text spans 10 to 96 and the
    // arrow 99.5 to 108.5.
    etiquette.setBounds (10, 1, liste.getWidth() - 34, liste.getHeight() - 2);
    const auto font = getComboBoxFont (liste);
    // Set only when different, so a layout pass that changes nothing leaves the label alone.
    if (etiquette.getFont() != font)
        etiquette.setFont (font);
}

juce::Font Look::getLabelFont (juce::Label& etiquette)
{
    // The slope slider's value box reads as a figure: bold monospaced.
    if (dynamic_cast<juce::Slider*> (etiquette.getParentComponent()) != nullptr)
        return chasse (12.5f);
    // Other labels keep their own font; for a combo box that is the one `positionComboBoxText` has
    // set.
    return etiquette.getFont();
}
