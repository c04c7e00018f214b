#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Test main for everything that uses JUCE: the framework's GUI and message manager live for
// the whole run, as they do in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
