/*
 * A rotary knob bound to a parameter through an attachment. Inputs send values in two ways: a drag
 * opens a gesture in `mouseDown`, feeds it from `mouseDrag` and closes it in `mouseUp`, while the
 * wheel, keys, resets outside a drag and assistive technology go through `poser`, which sends one
 * complete gesture. Both ways come back through `recevoir`, which stores `valeur` and repaints.
 * `glisse` records that a drag gesture is open, so that each begin gets its end.
 */
#include "Molette.h"

#include "Palette.h"
#include "plugin/Parametres.h"

#include <cmath>

namespace
{
constexpr float valeurMin = matcheq::bornes::amount.min, valeurMax = matcheq::bornes::amount.max,
                valeurDefaut = matcheq::bornes::amount.defaut;
// Changes no larger than this are dropped, which spares the host empty gestures.
constexpr float ecartNegligeable = 1.0e-4f;

float borner (float v) noexcept { return juce::jlimit (valeurMin, valeurMax, v); }

// Degrees to radians. Angles in `paint` start at 12 o'clock and grow clockwise, as JUCE's arcs
// expect.
constexpr float degres (float d) noexcept { return d * juce::MathConstants<float>::pi / 180.0f; }
} // namespace

class Molette::Acces final : public juce::AccessibilityHandler
{
public:
    // The role is a slider with a value interface, owned by the handler, through which assistive
    // technology reads and sets the amount.
    explicit Acces (Molette& m)
        : AccessibilityHandler (m, juce::AccessibilityRole::slider, {}, { std::make_unique<Valeur> (m) }),
          molette (m)
    {
    }

    juce::String getHelp() const override { return molette.getTooltip(); }

private:
    class Valeur final : public juce::AccessibilityValueInterface
    {
    public:
        explicit Valeur (Molette& m) : molette (m) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return molette.valeur; }
        juce::String getCurrentValueAsString() const override { return textes::amountEnTexte (molette.valeur); }
        // Goes through `poser`, so an out-of-range request is clamped rather than refused.
        void setValue (double v) override { molette.poser ((float) v); }
        // "75 %", "75,5" or "75.5": the number the text starts with.
        void setValueAsString (const juce::String& texte) override
        {
            // The comma becomes a point because the parser knows only the point. Text without a
            // leading number reads as 0, which `poser` then clamps.
            setValue (texte.trim().replaceCharacter (',', '.').getDoubleValue());
        }
        AccessibleValueRange getRange() const override { return { { valeurMin, valeurMax }, 1.0 }; }

    private:
        Molette& molette;
    };

    Molette& molette;
};

Molette::Molette (juce::RangedAudioParameter& parametre)
    : attache (parametre, [this] (float v) { recevoir (v); })
{
    // Brings in the parameter's present value through `recevoir` before the first paint.
    attache.sendInitialUpdate();
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle ("Amount");
    setWantsKeyboardFocus (true);
}

Molette::~Molette()
{
    // If the component goes away in mid-drag, `mouseUp` never comes, and the host would be left
    // with an open gesture.
    if (glisse)
        attache.endGesture();
}

std::unique_ptr<juce::AccessibilityHandler> Molette::createAccessibilityHandler()
{
    return std::make_unique<Acces> (*this);
}

void Molette::recevoir (float v)
{
    // Compared before `valeur` is overwritten; assistive technology is told only of real changes.
    const bool change = v != valeur;
    valeur = v;
    repaint();
    if (change)
        if (auto* acces = getAccessibilityHandler())
            acces->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void Molette::poser (float v)
{
    v = borner (v);
    // `valeur` isn't set here: it follows when the attachment reports the new value back.
    if (std::abs (v - valeur) > ecartNegligeable)
        attache.setValueAsCompleteGesture (v);
}

void Molette::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void Molette::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void Molette::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
    {
        // Alt-click resets without opening a drag. `glisse` stays false, so the `mouseDrag` and
        // `mouseUp` that follow leave the parameter alone.
        poser (valeurDefaut);
        return;
    }
    // The drag keeps its own running value, so small movements still add up if the parameter
    // rounds what it is given.
    valeurGlisse = valeur;
    dernierY = e.position.y;
    attache.beginGesture();
    glisse = true;
}

void Molette::mouseDrag (const juce::MouseEvent& e)
{
    if (! glisse)
        return;
    // Upward raises the value: 1 % per pixel, 0.2 % with Shift.
    const float pente = e.mods.isShiftDown() ? 0.2f : 1.0f;
    // From 50, moving up 10 pixels gives 60, or 52 with Shift. Working from the last position lets
    // Shift change in mid-drag without a jump, and clamping each step makes the knob respond at
    // once when the pointer turns back at a limit.
    valeurGlisse = borner (valeurGlisse + (dernierY - e.position.y) * pente);
    dernierY = e.position.y;
    attache.setValueAsPartOfGesture (valeurGlisse);
}

void Molette::mouseUp (const juce::MouseEvent&)
{
    // Tested because a press with Alt opened no gesture to close.
    if (glisse)
        attache.endGesture();
    glisse = false;
    repaint();
}

void Molette::mouseDoubleClick (const juce::MouseEvent&)
{
    if (glisse)
    {
        // The second press already opened a gesture; the reset belongs to it.
        valeurGlisse = valeurDefaut;
        attache.setValueAsPartOfGesture (valeurDefaut);
        return;
    }
    // With no gesture open, `poser` sends one of its own, or nothing if the value is already the
    // default.
    poser (valeurDefaut);
}

void Molette::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& molette)
{
    // `poser` would start a second gesture inside the one the drag holds open.
    if (glisse)
        return;
    // A `deltaY` of 0.2 moves the value by 5, or by 1 with Shift.
    float pas = molette.deltaY * (e.mods.isShiftDown() ? 5.0f : 25.0f);
    // Undoes the system's reversed scrolling, so the same wheel movement has the same effect under
    // either setting.
    if (molette.isReversed)
        pas = -pas;
    if (std::abs (pas) <= ecartNegligeable)
        return;
    poser (valeur + pas);
}

bool Molette::keyPressed (const juce::KeyPress& touche)
{
    // Shift makes keys coarser, unlike the mouse and wheel, where it makes them finer.
    const float pas = touche.getModifiers().isShiftDown() ? 10.0f : 1.0f;
    const int code = touche.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        poser (juce::jmin (valeur + pas, valeurMax));
        // Reported as handled even at the limit, so the arrow key doesn't pass on to a parent.
        return true;
    }
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        poser (juce::jmax (valeur - pas, valeurMin));
        return true;
    }
    return false;
}

void Molette::focusGained (FocusChangeType) { repaint(); }
void Molette::focusLost (FocusChangeType) { repaint(); }

void Molette::paint (juce::Graphics& g)
{
    const auto& p = *paletteActuelle;
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    constexpr float rayonPiste = 36.0f;
    const juce::PathStrokeType trait (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    const auto corps = juce::Rectangle<float> (60.0f, 60.0f).withCentre ({ cx, cy });
    g.setGradientFill (juce::ColourGradient (p.moletteHaut, cx, cy - 39.0f, p.moletteBas, cx, cy + 39.0f, false));
    g.fillEllipse (corps);
    g.setColour (survol || glisse ? p.contourSurvol : p.contour);
    g.drawEllipse (corps, 1.0f);

    juce::Path piste;
    // The track covers 270 degrees, leaving a gap of 90 at the bottom.
    piste.addCentredArc (cx, cy, rayonPiste, rayonPiste, 0.0f, degres (-135.0f), degres (135.0f), true);
    g.setColour (p.fondPiste);
    g.strokePath (piste, trait);

    // A quarter of `valeurMax` gives 0.25 and an angle of −67.5 degrees; half gives 0, straight
    // up.
    const float u = juce::jlimit (0.0f, 1.0f, valeur / valeurMax);
    const float angle = degres (-135.0f + 270.0f * u);
    // Near zero the rounded ends would still paint a coloured blob, so the arc is left out.
    if (u > 0.002f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, rayonPiste, rayonPiste, 0.0f, degres (-135.0f), angle, true);
        // Spans the whole knob rather than the arc, so colours stay in place as the arc grows.
        juce::ColourGradient degrade (p.rose, cx - 39.0f, cy, p.vert, cx + 39.0f, cy, false);
        degrade.addColour (0.5, p.bleu);
        g.setGradientFill (degrade);
        g.strokePath (arc, trait);
    }

    // 100 % sits at 12 o'clock.
    g.setColour (p.texteDiscret);
    g.drawLine (cx, cy - 31.5f, cx, cy - 40.0f, 1.4f);

    g.setColour (p.texte);
    // Sine for x and minus cosine for y, as the angle starts at the top: 0 puts the dot at `cy -
    // 36`, 90 degrees at `cx + 36`.
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ cx + rayonPiste * std::sin (angle), cy - rayonPiste * std::cos (angle) }));

    g.setFont (chasse (15.0f));
    g.drawText (textes::amountEnTexte (valeur), juce::Rectangle<float> (cx - 34.0f, cy - 13.0f, 68.0f, 18.0f),
                juce::Justification::centred, true);

    g.setColour (p.texteDiscret);
    g.setFont (police (8.5f, true).withExtraKerningFactor (approche));
    g.drawText ("AMOUNT", juce::Rectangle<float> (cx - 34.0f, cy + 5.0f, 68.0f, 12.0f),
                juce::Justification::centred, true);

    if (hasKeyboardFocus (false))
    {
        g.setColour (p.bleu.withAlpha ((juce::uint8) 0x80));
        // A radius of 33 fits between the body, at 30, and the track's inner edge, at 33.75.
        g.drawEllipse (juce::Rectangle<float> (66.0f, 66.0f).withCentre ({ cx, cy }), 1.0f);
    }
}
