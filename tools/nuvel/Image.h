#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's own editor, opened as a host would open it and drawn as it stands into a
    PNG picture at its natural size. Needs no display. @throws Echec (fichier) */
[[nodiscard]] juce::MemoryBlock imageEditeur (juce::AudioProcessor& processeur);
