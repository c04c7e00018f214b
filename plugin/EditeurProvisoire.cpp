#include "PluginProcessor.h"

// Until the editor is built, the host gets the framework's generic parameter editor.
juce::AudioProcessorEditor* MatchProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
