#pragma once

#include "plugin/CompatJuce.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Helpers of the editor tests: synthetic mouse events delivered straight to a component, and
    a host stand-in that counts the gestures and value changes the processor reports. */
namespace aide
{
/** A mouse event at (x, y) of `cible` with `mods`, `clics` clicks. */
inline juce::MouseEvent souris (juce::Component& cible, float x, float y,
                                juce::ModifierKeys mods = {}, int clics = 1)
{
    const auto maintenant = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &cible, &cible, maintenant, { x, y }, maintenant, clics, false);
}

/** Runs the message loop for about `ms` milliseconds: timers fire, posted messages arrive.
    (The tests drive the loop by hand: modal loops are not compiled in.) */
inline void pomper (int ms)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < fin)
        if (! compat::messageSuivant())
            juce::Thread::sleep (2);
}

/** Runs the message loop until `condition` holds, for at most `ms` milliseconds; returns
    whether it held. A loaded machine only makes it take longer. */
template <typename Condition>
bool pomperJusqua (Condition&& condition, int ms)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= fin)
            return false;
        if (! compat::messageSuivant())
            juce::Thread::sleep (2);
    }
    return true;
}

/** Delivers every message already waiting in the queue (for at most `ms` milliseconds). */
inline void viderFile (int ms = 10000)
{
    const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (compat::messageSuivant() && juce::Time::getMillisecondCounter() < fin)
    {
    }
}

/** Counts what the host would hear from the processor. */
struct Hote final : juce::AudioProcessorListener
{
    explicit Hote (juce::AudioProcessor& p) : processeur (p) { processeur.addListener (this); }
    ~Hote() override { processeur.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valeurs; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++debuts; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++fins; }

    void remettre() { valeurs = debuts = fins = 0; }

    juce::AudioProcessor& processeur;
    int valeurs = 0, debuts = 0, fins = 0;
};

/** A parameter's value in its own units. */
inline float valeur (MatchProcessor& p, const char* id)
{
    return p.valeurBrute (id);
}

/** Sets a parameter as a host or automation would (normalised, then notified). */
inline void poser (MatchProcessor& p, const char* id, float v)
{
    auto* parametre = &p.parametre (id);
    parametre->setValueNotifyingHost (parametre->convertTo0to1 (v));
}
} // namespace aide
