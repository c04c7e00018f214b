#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look and feel: the framework's V4 look with the current palette copied into
    its colour table, and the editor's own buttons, combo boxes and fonts. */
class Look final : public juce::LookAndFeel_V4
{
public:
    Look();

    /** Rewrites the colour table from the palette `paletteActuelle` points to. */
    void appliquer();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& fond,
                               bool survol, bool enfonce) override;
    juce::Font getTextButtonFont (juce::TextButton&, int hauteurBouton) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int largeur, int hauteur, bool enfonce,
                       int xBouton, int yBouton, int lBouton, int hBouton, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
