#include "Correction.h"

#include "Palette.h"
#include "VueSpectre.h"
#include "plugin/Virgule.h"
#include "Vue.h"

#include <cmath>

namespace
{
using matcheq::Arrondi;

/** Alpha of a grid line: the palette's intensity applied, kept within 0..1. */
juce::Colour encre (const Palette& pal, float alpha)
{
    // The intensity may push the product above 1, hence the clamp: 0.16 at an intensity of 2 gives
    // 0.32, while at 10 it stops at 1.
    return pal.encreGrille.withAlpha (juce::jlimit (0.0f, 1.0f, alpha * pal.intensiteGrille));
}

/** "+12", "+6", "0", "−9": the sign written as a typographic minus. */
juce::String etiquetteNiveau (float niveau)
{
    return niveau > 0.5f ? "+" + virgule (niveau, 0, Arrondi::auPair)
                         : virgule (niveau, 0, Arrondi::auPair, matcheq::moinsTypographique);
}
} // namespace

float Correction::demiEchelle() const noexcept
{
    // Without a curve the grid still needs a scale, so the narrow one is the default.
    if (vue == nullptr || ! vue->courbePrete)
        return 10.0f;
    float plusGrand = 0.0f;
    for (const float v : vue->reponse)
        plusGrand = juce::jmax (plusGrand, std::abs (v));
    // Takes the largest absolute value of the applied response only. A peak of exactly 10 keeps
    // the narrow scale. The dotted curve isn't consulted and may flatten against the edge.
    return plusGrand > 10.0f ? 20.0f : 10.0f;
}

void Correction::paint (juce::Graphics& g)
{
    const Palette& pal = *paletteActuelle;
    const float w = (float) getWidth(), h = (float) getHeight();
    const float largeur = w - 56.0f, hauteur = h - 38.0f;
    const float y0 = 28.0f + hauteur / 2.0f;
    const float s = demiEchelle();
    const auto y = [&] (float v) { return y0 - juce::jlimit (-s, s, v) / s * hauteur / 2.0f; };
    const auto x = [&] (double position) { return 40.0f + largeur * (float) position; };

    g.setColour (pal.fondGraphe);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 14.0f);
    g.setColour (pal.bordure);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 14.0f, 1.0f);

    g.setColour (pal.texte);
    g.setFont (police (11.5f, true).withExtraKerningFactor (approche));
    g.drawText ("CORRECTION", juce::Rectangle<float> (16.0f, 6.0f, 200.0f, 18.0f), juce::Justification::centredLeft, true);

    g.setFont (police (11.0f, false));

    for (const float niveau : { 12.0f, 6.0f, 0.0f, -9.0f, -18.0f })
    {
        if (std::abs (niveau) > s)
            continue;
        if (largeur > 0.0f)
        {
            g.setColour (encre (pal, niveau == 0.0f ? 0.16f : 0.06f));
            g.fillRect (juce::Rectangle<float> (40.0f, std::trunc (y (niveau)), largeur, 1.0f));
        }
        g.setColour (pal.texteDiscret);
        g.drawText (etiquetteNiveau (niveau), juce::Rectangle<float> (6.0f, y (niveau) - 7.0f, 30.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }

    if (hauteur > 0.0f)
    {
        g.setColour (encre (pal, 0.045f));
        for (const float f : { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f })
            g.fillRect (juce::Rectangle<float> (std::trunc (x (axe::position (f))), 28.0f, 1.0f, hauteur));
    }

    if (vue == nullptr || ! vue->courbePrete)
        return;

    const matcheq::Courbe& courbe = vue->instantane.courbe;
    if (courbe.valide && courbe.coeurFin > courbe.coeurDebut && ! vue->instantane.reecoute)
    {
        g.setColour (pal.texteSecondaire);
        g.setFont (police (12.0f, false));
        // Against a reference the deviation is measured from its line, not from a slope.
        const char* const depuis = vue->instantane.appris.reference.presente ? "écart à la référence" : "écart à la pente visée";
        const juce::String ligne = juce::String::fromUTF8 (depuis) + juce::String::fromUTF8 (", dans le cœur de l'instrument : ")
                                   + virgule (vue->ecartAvant, 1, Arrondi::auPair) + juce::String::fromUTF8 (" dB → ")
                                   + virgule (vue->ecartApres, 1, Arrondi::auPair) + juce::String::fromUTF8 (" dB  ·  bosses et trous : ")
                                   + virgule (vue->detailAvant, 1, Arrondi::auPair) + juce::String::fromUTF8 (" → ")
                                   + virgule (vue->detailApres, 1, Arrondi::auPair) + " dB";
        g.drawText (ligne, juce::Rectangle<float> (150.0f, 6.0f, w - 166.0f, 18.0f), juce::Justification::centredRight, true);
    }

    juce::Path pleine, appliquee, aire;
    pleine.startNewSubPath (40.0f, y (vue->reponsePleine[0]));
    appliquee.startNewSubPath (40.0f, y (vue->reponse[0]));
    aire.startNewSubPath (40.0f, y0);
    aire.lineTo (40.0f, y (vue->reponse[0]));
    for (int i = 1; i < nbPointsReponse; ++i)
    {
        const float xi = 40.0f + decalagePointReponse (largeur, i);
        pleine.lineTo (xi, y (vue->reponsePleine[(size_t) i]));
        appliquee.lineTo (xi, y (vue->reponse[(size_t) i]));
        aire.lineTo (xi, y (vue->reponse[(size_t) i]));
    }
    aire.lineTo (40.0f + largeur, y0);
    aire.closeSubPath();

    g.setColour (pal.texteDiscret.withAlpha ((juce::uint8) 0xcc));
    pointille (g, pleine, 1.1f, 3.0f, 3.0f);

    const auto degrade = [&] (float opacite) {
        juce::ColourGradient d (pal.rose.withMultipliedAlpha (opacite), 40.0f, y0,
                                pal.vert.withMultipliedAlpha (opacite), 40.0f + largeur, y0, false);
        d.addColour (0.5, pal.bleu.withMultipliedAlpha (opacite));
        return d;
    };
    g.setGradientFill (degrade (0.22f));
    g.fillPath (aire);
    g.setGradientFill (degrade (1.0f));
    g.strokePath (appliquee, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
