#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bramlet::theme
{
/** Follows the system's light or dark appearance. Calls its callback with the new dark flag
    once per change, from the desktop's notification or from the owner's own poll. */
class Suivi final : private juce::DarkModeSettingListener
{
public:
    /** Reads the current flag and registers for changes; the callback is not called now.
        `lecture` reads the flag; by default the desktop's dark-mode setting. */
    explicit Suivi (std::function<void (bool)> rappel, std::function<bool()> lecture = {});
    ~Suivi() override;

    /** Reads the system flag again; calls the callback when it changed since last seen. */
    void verifier();

    /** The last dark flag seen. */
    [[nodiscard]] bool estSombre() const noexcept { return sombre; }

private:
    void darkModeSettingChanged() override;

    std::function<void (bool)> rappel;
    std::function<bool()> lecture;
    bool sombre = false;

    JUCE_DECLARE_NON_COPYABLE (Suivi)
};
} // namespace bramlet::theme
