#include "PluginEditor.h"

#include "Palette.h"

#include <cmath>

// Everything of the content component that is not a child: background, header with the
// status pill, the instrument and detail lines, the controls panel and the footer. The views
// and controls paint themselves on top. Coordinates are the fixed 920 × 668 layout.

namespace
{
void ecrire (juce::Graphics& g, const juce::String& texte, juce::Rectangle<float> zone)
{
    g.drawText (texte, zone, juce::Justification::centredLeft, true);
}

void ecrire (juce::Graphics& g, const juce::String& texte, float x, float y, float largeur, float hauteur)
{
    ecrire (g, texte, juce::Rectangle<float> (x, y, largeur, hauteur));
}

/** One line squeezed down to 80 % of its width before it is elided. */
void ajuster (juce::Graphics& g, const juce::String& texte, int x, int y, int largeur, int hauteur)
{
    g.drawFittedText (texte, juce::Rectangle<int> (x, y, largeur, hauteur), juce::Justification::centredLeft, 1, 0.8f);
}

/** The logo: a sine wave dying away, in the accent gradient. */
void dessinerLogo (juce::Graphics& g, const Palette& pal)
{
    juce::Path onde;
    onde.startNewSubPath (26.0f, 46.0f);
    for (int i = 1; i <= 24; ++i)
    {
        const float t = (float) i / 24.0f;
        onde.lineTo (26.0f + 36.0f * t, 46.0f + 9.0f * (1.0f - t) * std::sin (0.9f * (float) i));
    }
    juce::ColourGradient degrade (pal.rose, 26.0f, 46.0f, pal.vert, 62.0f, 46.0f, false);
    degrade.addColour (0.5, pal.bleu);
    g.setGradientFill (degrade);
    g.strokePath (onde, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void MatchEditor::Contenu::paint (juce::Graphics& g)
{
    const Palette& pal = *paletteActuelle;

    if (paletteActuelle == &CLAIR)
        fond.dessiner (g, getWidth(), getHeight());
    else
        g.fillAll (pal.fondFenetre);

    dessinerLogo (g, pal);

    g.setColour (pal.texte);
    g.setFont (police (25.0f, true));
    ecrire (g, "Nuvel", 74.0f, 22.0f, 220.0f, 34.0f);

    g.setColour (pal.texteDiscret);
    g.setFont (police (13.0f, false));
    ecrire (g, juce::String::fromUTF8 ("un match EQ automatique, calé sur le bruit rose"), 226.0f, 25.0f, 380.0f, 30.0f);

    // Status pill: outline in the status colour, a progress bar growing from its left end
    // (never narrower than its height, so it starts as a circle), the dot, the text.
    const auto pastille = disposition::pastille.zone.toFloat();
    g.setColour (pal.fondEtat);
    g.fillRoundedRectangle (pastille, disposition::pastille.rayon);
    g.setColour (couleurEtat.withAlpha ((juce::uint8) 0x8c));
    g.drawRoundedRectangle (pastille.reduced (0.5f), disposition::pastille.rayon, 1.1f);
    if (progressionEtat >= 0.0f)
    {
        const auto barre = pastille.reduced (3.0f);
        g.setColour (couleurEtat.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (barre.withWidth (juce::jmax (barre.getHeight(), barre.getWidth() * juce::jmin (1.0f, progressionEtat))),
                                barre.getHeight() / 2.0f);
    }
    g.setColour (couleurEtat);
    g.fillEllipse (590.0f, 35.0f, 8.0f, 8.0f);

    g.setColour (pal.texte);
    g.setFont (police (12.0f, true).withExtraKerningFactor (approche));
    ajuster (g, texteEtat, 606, 22, 278, 34);

    g.setFont (police (15.0f, true));
    ajuster (g, texteInstrument, 26, 68, 868, 20);

    g.setColour (pal.texteDiscret);
    g.setFont (police (12.5f, false));
    ajuster (g, texteDetail, 26, 88, 868, 18);

    const auto panneau = disposition::panneau.zone.toFloat();
    g.setGradientFill (juce::ColourGradient (pal.panneauHaut, 0.0f, panneau.getY(), pal.panneauBas, 0.0f, panneau.getBottom(), false));
    g.fillRoundedRectangle (panneau, disposition::panneau.rayon);
    g.setColour (pal.bordure);
    g.drawRoundedRectangle (panneau.reduced (0.5f), disposition::panneau.rayon, 1.0f);

    g.setColour (pal.texteDiscret);
    g.setFont (police (10.5f, true).withExtraKerningFactor (approche));
    ecrire (g, "INSTRUMENT", disposition::legende (disposition::famille));
    const auto bruitVise = juce::String::fromUTF8 ("BRUIT VISÉ");
    ecrire (g, bruitVise, disposition::legende (disposition::cible));
    ecrire (g, "PENTE LIBRE", disposition::legende (disposition::pente));
    if (legendeCible.isNotEmpty())
    {
        // Beside the caption, in plain type: the list is set aside while a reference is in force.
        auto zone = disposition::legende (disposition::cible);
        zone.removeFromLeft (largeurTexte (g.getCurrentFont(), bruitVise) + 8.0f);
        g.setColour (pal.rose);
        g.setFont (police (11.0f, false));
        ecrire (g, legendeCible, zone);
        g.setColour (pal.texteDiscret);
    }

    g.setFont (police (11.0f, false));
    ecrire (g, juce::String::fromUTF8 ("phase minimale · aucune latence · même volume avec ou sans"), 26.0f, 628.0f, 360.0f, 30.0f);

    if (texteReference.isNotEmpty())
    {
        g.setColour (pal.texteSecondaire);
        g.setFont (police (12.5f, false));
        g.drawText (texteReference, disposition::nomReference.toFloat(), juce::Justification::centredRight, true);
    }
}
