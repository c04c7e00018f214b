/*
 * Draws a two-state button and ties it to a parameter through an attachment. Mouse, keyboard and
 * assistive technology all end in `basculer`, which only sends the opposite value. The state
 * itself, `actif`, changes in `recevoir` when the attachment reports a value, so the button also
 * follows changes made elsewhere, such as host automation.
 */
#include "Interrupteur.h"

#include "Palette.h"

class Interrupteur::Acces final : public juce::AccessibilityHandler
{
public:
    // Both actions run the same toggle. The lambdas hold the component by reference, so this
    // handler must not outlive it; the component owns the handler that it creates.
    explicit Acces (Interrupteur& i)
        : AccessibilityHandler (i, juce::AccessibilityRole::toggleButton,
                                juce::AccessibilityActions()
                                    .addAction (juce::AccessibilityActionType::press, [&i] { i.basculer(); })
                                    .addAction (juce::AccessibilityActionType::toggle, [&i] { i.basculer(); })),
          interrupteur (i)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        // The checkable flag is set in both states, so that "off" is announced as unchecked rather
        // than as a plain button.
        const auto etat = AccessibilityHandler::getCurrentState().withCheckable();
        return interrupteur.actif ? etat.withChecked() : etat;
    }

    juce::String getHelp() const override { return interrupteur.getTooltip(); }

private:
    Interrupteur& interrupteur;
};

Interrupteur::Interrupteur (juce::RangedAudioParameter& parametre)
    : attache (parametre, [this] (float v) { recevoir (v); })
{
    // Runs `recevoir` once with the parameter's present value, so `actif` is right before the
    // first paint.
    attache.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Bypass");
    setWantsKeyboardFocus (true);
}

std::unique_ptr<juce::AccessibilityHandler> Interrupteur::createAccessibilityHandler()
{
    return std::make_unique<Acces> (*this);
}

void Interrupteur::recevoir (float v)
{
    const bool avant = actif;
    // Exactly 0.5 counts as off.
    actif = v > 0.5f;
    repaint();
    // Repeated reports of the same state are not announced. The handler may be null, for instance
    // when no assistive technology has asked for it.
    if (actif != avant)
        if (auto* acces = getAccessibilityHandler())
            acces->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// The focus ring is drawn in `paint`, so both gaining and losing focus need a repaint.
void Interrupteur::focusGained (FocusChangeType) { repaint(); }
void Interrupteur::focusLost (FocusChangeType) { repaint(); }

void Interrupteur::basculer()
{
    // `actif` is left alone here: setting it too would make `recevoir` see no change and skip the
    // accessibility event.
    attache.setValueAsCompleteGesture (actif ? 0.0f : 1.0f);
}

void Interrupteur::mouseDown (const juce::MouseEvent&)
{
    basculer();
}

bool Interrupteur::keyPressed (const juce::KeyPress& touche)
{
    const auto mods = touche.getModifiers();
    // With a modifier held the key is returned as unhandled, which leaves shortcuts such as
    // Ctrl+Space to others.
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
    // The top edge works out to `h / 2 - 4.5`, which centres the 9-pixel dot: at a height of 30 it
    // spans 10.5 to 19.5.
    g.fillEllipse (15.0f, (h - 1.0f) / 2.0f + 0.5f - 4.5f, 9.0f, 9.0f);

    g.setColour (actif ? p.texte : p.texteSecondaire);
    g.setFont (police (12.0f, true).withExtraKerningFactor (approche));
    g.drawText ("BYPASS", juce::Rectangle<float> (22.5f, 0.5f, juce::jmax (0.0f, l - 23.0f), h - 1.0f),
                juce::Justification::centred, true);

    // Keyboard focus: a ring in the knob's colour, just inside the outline.
    if (hasKeyboardFocus (false))
    {
        g.setColour (p.bleu.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (r.reduced (2.5f), 8.5f, 1.0f);
    }
}
