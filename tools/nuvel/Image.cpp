/*
 * Opens a processor's editor, takes a snapshot of it and encodes that as PNG bytes in memory.
 */
#include "Image.h"

#include "Echec.h"

juce::MemoryBlock imageEditeur (juce::AudioProcessor& processeur)
{
    std::unique_ptr<juce::AudioProcessorEditor> editeur (processeur.createEditorIfNeeded());
    if (editeur == nullptr || editeur->getWidth() <= 0 || editeur->getHeight() <= 0)
        throw Echec (Echec::fichier, "le plug-in n'a pas d'éditeur à dessiner");

    const auto image = editeur->createComponentSnapshot (editeur->getLocalBounds());
    editeur.reset();

    juce::MemoryBlock png;
    {
        // The inner scope ends the stream before the block is returned: its destructor trims the
        // block to the bytes written.
        juce::MemoryOutputStream flux (png, false);
        juce::PNGImageFormat format;
        if (! format.writeImageToStream (image, flux))
            throw Echec (Echec::fichier, "impossible de coder l'image de l'éditeur en PNG");
    }
    return png;
}
