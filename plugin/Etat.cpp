#include "PluginProcessor.h"

// Saved state: to be written. Until then the parameters travel with the framework's state.
void MatchProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto etat = parametres.copyState();
    if (auto xml = etat.createXml())
        copyXmlToBinary (*xml, destination);
}

void MatchProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName ("NUVEL"))
            parametres.replaceState (juce::ValueTree::fromXml (*xml));
}
