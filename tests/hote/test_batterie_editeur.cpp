// The validation battery, part four, under X (xvfb-run): everything at once. The audio thread
// plays the track through the listen and beyond, another thread automates every parameter, the
// plug-in's worker listens, recognises and designs, and the host's message thread opens the
// editor, lets it refresh, resizes it and closes it again and again, while it also saves the
// project and renames the track.

#include "Batterie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using hote::Format;
using namespace batterie;

namespace
{
class BatterieEditeur : public ::testing::TestWithParam<Format>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, BatterieEditeur, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (BatterieEditeur, ToutEnMemeTempsAvecLEditeur)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    tolererErreursX();

    auto instance = ouvrir (GetParam(), 48000.0, 2);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // Mostly short openings (the refresh runs every 66 ms), and every fourth one long enough
    // for the LV2 host, which shows the plug-in's window only after a second or so, to let it
    // paint.
    const int cycles = std::max (6, (int) (16 * echelle()));
    const char* const noms[] = { "Voix lead", "Basse", "Mix bus", "Piste 12" };
    int sauvegardes = 0;
    {
        Lecture lecture (*instance);
        for (int k = 0; k < cycles; ++k)
        {
            // Open the editor in a window as a DAW does, let it refresh a few times (every
            // 66 ms), resize it as a host scales it, save the project meanwhile, and close it.
            juce::DocumentWindow fenetre ("Nuvel", juce::Colours::black, 0, true);
            std::unique_ptr<juce::AudioProcessorEditor> editeur (instance->createEditorIfNeeded());
            ASSERT_NE (editeur, nullptr) << "cycle " << k;
            fenetre.setContentNonOwned (editeur.get(), true);
            fenetre.setVisible (true);
            pomper (120);
            // JUCE's LV2 host does not let a host resize the plug-in's window (its XEmbed
            // component answers with a deferred call that outlives it when the editor closes
            // soon after): the host scales VST3 editors only.
            if (GetParam() == Format::vst3)
                editeur->setSize (k % 2 == 0 ? 613 : 1380, k % 2 == 0 ? 445 : 1002);
            juce::AudioProcessor::TrackProperties piste;
            piste.name = noms[k % std::size (noms)];
            instance->updateTrackProperties (piste);
            pomper (80);
            editeur->repaint();
            sauvegardes += etat (*instance).getSize() > 0 ? 1 : 0;
            pomper (k % 4 == 3 ? 2000 : 100 + 40 * (k % 3));
            // The editor goes first, while still in its window: a hosted editor must not be
            // taken off the desktop before it is deleted.
            editeur.reset();
            pomper (10);
        }
        EXPECT_EQ (lecture.nonFinis.load(), 0);
        EXPECT_EQ (lecture.tempsReel.load(), 0) << "allocations or locks in Nuvel's code on the audio thread";
        std::printf ("%s: %d editor cycles, %d saves, %.1f s of audio played, %ld stretches corrected, %ld calls of JUCE's wrappers and hosting on the audio thread\n",
                     hote::nomFormat (GetParam()), cycles, sauvegardes, lecture.secondes.load(), lecture.corriges.load(), lecture.horsNuvel.load());
    }

    // The instance is still sound afterwards: its state reads back.
    EXPECT_NE (etatNuvel (etat (*instance)), nullptr);
}
