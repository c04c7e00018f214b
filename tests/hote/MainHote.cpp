#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The host's message manager lives for the whole run, as in a DAW.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
