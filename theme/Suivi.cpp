/*
 * Desktop notifications and the owner's polls both end in one comparison with the stored flag, so
 * a repeated reading stays silent.
 */
#include "Suivi.h"

namespace bramlet::theme
{
Suivi::Suivi (std::function<void (bool)> rappelChangement, std::function<bool()> lectureDrapeau)
    : rappel (std::move (rappelChangement)),
      lecture (lectureDrapeau ? std::move (lectureDrapeau)
                              : [] { return juce::Desktop::getInstance().isDarkModeActive(); })
{
    sombre = lecture();
    juce::Desktop::getInstance().addDarkModeSettingListener (this);
}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
}

void Suivi::verifier()
{
    const bool maintenant = lecture();
    if (maintenant == sombre)
        return;
    // Stored before the callback runs, so a callback that calls verifier() again finds no change
    // and does not recurse.
    sombre = maintenant;
    if (rappel)
        rappel (maintenant);
}

void Suivi::darkModeSettingChanged()
{
    verifier();
}
} // namespace bramlet::theme
