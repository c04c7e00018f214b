#include "Interrupteur.h"

#include "Palette.h"

Interrupteur::Interrupteur (juce::RangedAudioParameter& parametre)
    : attache (parametre, [this] (float v) { actif = v > 0.5f; repaint(); })
{
    attache.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Bypass");
    setWantsKeyboardFocus (true);
}

void Interrupteur::basculer()
{
    attache.setValueAsCompleteGesture (actif ? 0.0f : 1.0f);
}

void Interrupteur::mouseDown (const juce::MouseEvent&)
{
    basculer();
}

bool Interrupteur::keyPressed (const juce::KeyPress& touche)
{
    const auto mods = touche.getModifiers();
    const bool nu = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
    if (nu && (touche.getKeyCode() == juce::KeyPress::returnKey || touche.getKeyCode() == juce::KeyPress::spaceKey))
    {
        basculer();
        return true;
    }
    return false;
}

void Interrupteur::paint (juce::Graphics& g)
{
    const auto& p = *paletteActuelle;
    const float l = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (l - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (actif ? p.boutonEnfonce : p.bouton);
    g.fillRoundedRectangle (r, 11.0f);
    g.setColour (actif ? p.rose : p.contourBouton);
    g.drawRoundedRectangle (r, 11.0f, 1.2f);

    g.setColour (actif ? p.rose : p.texteDiscret);
    g.fillEllipse (15.0f, (h - 1.0f) / 2.0f + 0.5f - 4.5f, 9.0f, 9.0f);

    g.setColour (actif ? p.texte : p.texteSecondaire);
    g.setFont (police (12.0f, true).withExtraKerningFactor (approche));
    g.drawText ("BYPASS", juce::Rectangle<float> (22.5f, 0.5f, juce::jmax (0.0f, l - 23.0f), h - 1.0f),
                juce::Justification::centred, true);
}
