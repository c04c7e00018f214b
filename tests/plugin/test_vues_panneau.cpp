#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "rendu_etats/Scenes.h"

#include <gtest/gtest.h>

// The main panel's status pill, and the whole editor opened on the staged states of the
// picture review: what a user sees must follow the engine's state.

namespace
{
bool vert (juce::Colour c) { return c.getGreen() - c.getRed() > 15 && c.getGreen() > c.getBlue(); }

// The zone is not clipped to the image: JUCE reads outside pixels as transparent black, which
// `vert` rejects.
int compter (const juce::Image& image, juce::Rectangle<int> zone, bool (*test) (juce::Colour))
{
    int n = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST (Panneau, BarreDeProgressionDansLaPastille)
{
    paletteActuelle = &SOMBRE;
    MatchProcessor processeur;
    MatchEditor::Contenu contenu (processeur);

    // Along the pill's middle row: where the bar ends (last tinted column), or no bar at all.
    const struct
    {
        float progression;
        // The full bar is 314 wide from x 579, so 0.5 ends at 157. 0.05 would give about 16 but is
        // held at the minimum of 28, 1.5 is capped at 314, and a negative progress draws no bar.
        int finBarre;
    } table[] = { { -1.0f, -1 }, { 0.0f, 579 + 28 }, { 0.05f, 579 + 28 }, { 0.5f, 579 + 157 }, { 1.0f, 579 + 314 }, { 1.5f, 579 + 314 } };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.progression);
        contenu.texteEtat = {};
        contenu.couleurEtat = SOMBRE.ambre;
        contenu.progressionEtat = c.progression;
        juce::Image image (juce::Image::ARGB, 920, 668, true);
        {
            // The inner scope ends the Graphics before any pixel is read, so no drawing is still
            // pending.
            juce::Graphics g (image);
            contenu.paint (g);
        }
        const auto fond = SOMBRE.fondEtat;
        EXPECT_EQ (image.getPixelAt (594, 39), SOMBRE.ambre) << "the status dot";
        if (c.finBarre < 0)
        {
            EXPECT_EQ (image.getPixelAt (583, 39), fond);
            EXPECT_EQ (image.getPixelAt (620, 39), fond);
            continue;
        }
        EXPECT_NE (image.getPixelAt (583, 39), fond);
        EXPECT_NE (image.getPixelAt (c.finBarre - 3, 39), fond);
        // A full bar ends at 893, and 896 is too near the pill's right end to test for background.
        if (c.finBarre + 3 < 895)
        {
            EXPECT_EQ (image.getPixelAt (c.finBarre + 3, 39), fond);
        }
    }
}

TEST (Panneau, EditeurOuvertSurChaqueEtat)
{
    // Per state: the status colour and whether the green "after" curve shows in the spectrum.
    const struct
    {
        const char* scene;
        juce::Colour Palette::*couleur;
        bool vertVisible;
    } table[] = {
        { "01-attente", &Palette::texteDiscret, false },
        { "02-ecoute", &Palette::ambre, false },
        { "03-reecoute", &Palette::ambre, false },
        { "04-fondu", &Palette::vert, true },
        { "05-applique", &Palette::vertApplique, true },
        { "06-bypass", &Palette::rose, true },
        { "07-famille-main", &Palette::vertApplique, true },
        { "08-incertain", &Palette::vertApplique, true },
        { "09-32khz", &Palette::vertApplique, true },
        { "10-amount-200", &Palette::vertApplique, true },
        { "11-reference", &Palette::vertApplique, true },
    };
    const auto toutes = scenes::toutes();

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.scene);
        const auto scene = std::find_if (toutes.begin(), toutes.end(),
                                         [&c] (const scenes::Scene& s) { return juce::String (s.nom) == c.scene; });
        ASSERT_NE (scene, toutes.end());
        MatchProcessor processeur;
        scene->poser (processeur);
        MatchEditor editeur (processeur);
        const auto image = editeur.createComponentSnapshot (editeur.getLocalBounds(), true, 1.0f);

        EXPECT_EQ (image.getPixelAt (594, 39), SOMBRE.*c.couleur);
        const int verts = compter (image, { 64, 144, 816, 244 }, vert);
        if (c.vertVisible)
            EXPECT_GT (verts, 50);
        else
            EXPECT_EQ (verts, 0);
    }
}
