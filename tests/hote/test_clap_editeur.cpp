// Nuvel.clap's editor in the window of our CLAP host, under X (xvfb-run): opened, left to
// refresh while sound plays, and closed, several times, as a DAW opens and closes it.

#include "Batterie.h"
#include "HoteClap.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
bool attendreFenetreFille (hoteclap::Instance& instance, Display* affichage, Window fenetre)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    do
    {
        XSync (affichage, False);
        Window racine = 0, parent = 0, *enfants = nullptr;
        unsigned int nombre = 0;
        const bool lu = XQueryTree (affichage, fenetre, &racine, &parent, &enfants, &nombre) != 0;
        if (enfants != nullptr)
            XFree (enfants);
        if (lu && nombre > 0)
            return true;
        instance.pomper (50);
    } while (std::chrono::steady_clock::now() < fin);
    return false;
}
} // namespace

TEST (ClapEditeur, OuvertEtFermeDansLaFenetreDeLHote)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display: run under xvfb-run";
    batterie::tolererErreursX();
    Display* affichage = XOpenDisplay (nullptr);
    ASSERT_NE (affichage, nullptr);

    hoteclap::Instance instance;
    ASSERT_TRUE (instance.valide());
    ASSERT_TRUE (instance.activer (48000.0, 512));
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_TRUE (gui->is_api_supported (instance.plugin(), CLAP_WINDOW_API_X11, false));

    // Sound plays all along, on the host's audio thread.
    std::atomic<bool> arret { false };
    std::atomic<long> blocs { 0 };
    std::thread audio ([&] {
        instance.filAudio (std::this_thread::get_id());
        instance.demarrer();
        batterie::Bruit bruit (48000.0, true);
        juce::AudioBuffer<float> tampon (2, 512);
        while (! arret.load())
        {
            batterie::remplir (tampon, 512, bruit);
            instance.traiter (tampon.getWritePointer (0), tampon.getWritePointer (1), 512);
            blocs.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        instance.arreter();
    });

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const Window fenetre = XCreateSimpleWindow (affichage, XDefaultRootWindow (affichage), 0, 0, 920, 668, 0, 0, 0);
        XMapWindow (affichage, fenetre);
        XFlush (affichage);

        ASSERT_TRUE (gui->create (instance.plugin(), CLAP_WINDOW_API_X11, false)) << "cycle " << cycle;
        gui->set_scale (instance.plugin(), 1.0);
        std::uint32_t largeur = 0, hauteur = 0;
        ASSERT_TRUE (gui->get_size (instance.plugin(), &largeur, &hauteur));
        EXPECT_EQ (largeur, 920u);
        EXPECT_EQ (hauteur, 668u);
        clap_window_t parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = fenetre;
        ASSERT_TRUE (gui->set_parent (instance.plugin(), &parent));
        EXPECT_TRUE (gui->show (instance.plugin()));
        // A host scales the window (the editor keeps its proportions).
        if (gui->can_resize (instance.plugin()))
        {
            std::uint32_t l = 613, h = 445;
            if (gui->adjust_size (instance.plugin(), &l, &h))
            {
                EXPECT_TRUE (gui->set_size (instance.plugin(), l, h));
            }
        }
        // The editor refreshes every 66 ms through the plug-in's event loop, which runs on
        // the host's main thread from a timer the plug-in asked the host for (its X connection
        // and message queue are polled there).
        instance.pomper (cycle == 2 ? 1500 : 400);
        EXPECT_FALSE (instance.minuteries.empty()) << "the plug-in's event loop has no timer";
        // The editor's window comes inside the host's (the plug-in talks to the X server on a
        // connection of its own, flushed from its event loop: waited for, 10 s at most).
        EXPECT_TRUE (attendreFenetreFille (instance, affichage, fenetre)) << "no window of the plug-in inside the host's";
        // (The wrapper has nothing to hide a window with: it answers false, and the host
        // destroys the editor.)
        gui->hide (instance.plugin());
        gui->destroy (instance.plugin());
        instance.pomper (50);
        XDestroyWindow (affichage, fenetre);
        XFlush (affichage);
    }
    arret.store (true);
    audio.join();
    EXPECT_GT (blocs.load(), 0);

    // Still sound afterwards: the state reads back.
    EXPECT_FALSE (instance.sauver().empty());
    for (const auto& appel : instance.appelsMalPlaces())
        ADD_FAILURE() << "called on the wrong thread: " << appel;
    XCloseDisplay (affichage);
}
