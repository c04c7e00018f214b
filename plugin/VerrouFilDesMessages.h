#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** Holds the message thread's lock while its owner builds or tears down what the message
    thread's timers read, when that happens on another thread.

    The parameter state starts its timer before it has added its parameters, and a host may
    create or delete the plug-in from a thread of its own while the framework's message thread
    runs (LV2 and VST3 on Linux): without the lock, a timer callback could walk the parameter
    table while it is being filled or freed. On the message thread itself, or when there is no
    message manager at all, this does nothing. */
class VerrouFilDesMessages
{
public:
    VerrouFilDesMessages() { prendre(); }

    /** Takes the lock if this thread needs it and does not hold it yet. */
    void prendre()
    {
        if (prise == nullptr && horsDuFilDesMessages())
            prise = std::make_unique<juce::MessageManagerLock>();
    }

    void rendre() noexcept { prise.reset(); }

private:
    static bool horsDuFilDesMessages()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && ! mm->isThisTheMessageThread() && ! mm->currentThreadHasLockedMessageManager();
    }

    std::unique_ptr<juce::MessageManagerLock> prise;
};
