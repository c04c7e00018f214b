// Renders the editor in each of its states to PNG files, for review by eye.
//
//     rendu_etats [dossier] [échelle]
//
// writes <dossier>/<état>.png (default dossier "rendus", échelle 1 = 920 × 668 pixels, 2 for
// a high-density rendering). No display is needed: the editor is painted off screen.

#include "Scenes.h"
#include "editor/PluginEditor.h"

#include <cstdio>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File dossier = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "rendus");
    const float echelle = argc > 2 ? juce::jlimit (0.5f, 4.0f, (float) std::atof (argv[2])) : 1.0f;
    if (! dossier.createDirectory())
    {
        std::fprintf (stderr, "rendu_etats: cannot create %s\n", dossier.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& scene : scenes::toutes())
    {
        MatchProcessor processeur;
        scene.poser (processeur);
        // The editor copies the staged snapshot in its constructor, as on opening.
        MatchEditor editeur (processeur);
        const juce::Image image = editeur.createComponentSnapshot (editeur.getLocalBounds(), true, echelle);

        const juce::File fichier = dossier.getChildFile (juce::String (scene.nom) + ".png");
        fichier.deleteFile();
        juce::FileOutputStream sortie (fichier);
        juce::PNGImageFormat png;
        if (! sortie.openedOk() || ! png.writeImageToStream (image, sortie))
        {
            std::fprintf (stderr, "rendu_etats: cannot write %s\n", fichier.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("%s  %s\n", fichier.getFullPathName().toRawUTF8(), scene.description);
    }
    return 0;
}
