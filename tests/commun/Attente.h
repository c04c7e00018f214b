#pragma once

#include <chrono>
#include <thread>

namespace kit
{
/** Waits until `condition` holds, looking every 2 ms, for at most a generous 30 s: a loaded
    machine slows the threads a test waits for, never its verdict. True when it came. */
template <typename Condition>
bool attendre (Condition condition)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}
} // namespace kit
