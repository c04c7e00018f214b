#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's colours. Every painter reads them through `paletteActuelle` at paint time,
    so a change of palette shows on the next repaint. */
struct Palette
{
    juce::Colour fondFenetre;      ///< editor and content background
    juce::Colour panneauHaut;      ///< top of the controls panel's gradient
    juce::Colour panneauBas;       ///< bottom of that gradient
    juce::Colour fondGraphe;       ///< background of the two views
    juce::Colour bordure;          ///< panel and view borders
    juce::Colour texte;            ///< main text
    juce::Colour texteSecondaire;  ///< secondary text, combo arrow
    juce::Colour texteDiscret;     ///< dim text, popup section headers
    juce::Colour rose;             ///< pink accent: target, focus, slider track, active outlines
    juce::Colour bleu;             ///< blue accent
    juce::Colour vert;             ///< the result after correction
    juce::Colour vertApplique;     ///< status colour of the applied state
    juce::Colour ambre;            ///< status colour while listening
    juce::Colour fondListe;        ///< combo box background
    juce::Colour fondMenu;         ///< popup menu background
    juce::Colour surlignageMenu;   ///< highlighted popup menu item
    juce::Colour bouton;           ///< button fill
    juce::Colour boutonSurvol;     ///< button fill under the mouse
    juce::Colour boutonEnfonce;    ///< button fill while pressed, "on" colour
    juce::Colour fondPiste;        ///< slider background, knob track
    juce::Colour fondInfobulle;    ///< tooltip background in the look's colour table
    juce::Colour moletteHaut;      ///< first colour of the knob body gradient
    juce::Colour moletteBas;       ///< second colour of the knob body gradient
    juce::Colour fondEtat;         ///< status pill in the header
    juce::Colour contour;          ///< outline at rest of the combo boxes and the knob
    juce::Colour contourBouton;    ///< button outline at rest
    juce::Colour contourSurvol;    ///< knob outline under the mouse or while dragged
    juce::Colour contourInfobulle; ///< tooltip outline in the look's colour table
    juce::Colour texteSaisie;      ///< text of the slope slider's value box
    juce::Colour fondSaisie;       ///< background of that box (transparent)
    juce::Colour contourSaisie;    ///< outline of that box
    juce::Colour selectionSaisie;  ///< selected text in that box
    juce::Colour encreGrille;      ///< ink of the views' grid lines, used with small alphas
    float intensiteGrille;         ///< multiplier of the grid-line alphas
    float intensiteTeinte;         ///< multiplier of the alphas of the pink zone tints
};

/** The dark palette, the one the editor selects. */
extern const Palette SOMBRE;
/** The light palette, drawn over the picture decor. Unreachable by design: the editor always
    selects `SOMBRE`, whatever the system's appearance (`MatchEditor::appliquerPaletteSombre`),
    so the light palette and its decor never show in the plug-in; there is no switch to look
    for. They are kept, and tested, for the renderer of the editor's states and for a light
    theme later. */
extern const Palette CLAIR;

/** The palette every painter reads. Shared by all editors of the process, message thread only;
    it starts on `CLAIR` and each editor sets it to `SOMBRE` when it opens. */
extern const Palette* paletteActuelle;

/** The one extra kerning factor of the program's spaced capitals. */
inline constexpr float approche = 0.14f;

/** The default sans-serif font of `hauteur`, bold or plain. */
[[nodiscard]] juce::Font police (float hauteur, bool gras);

/** The default monospaced font of `hauteur`, always bold. */
[[nodiscard]] juce::Font chasse (float hauteur);

/** Width of `texte` in `font`, in the font's units. */
[[nodiscard]] float largeurTexte (const juce::Font& font, const juce::String& texte);
