// The soak: minutes of simulated playback, in real time, through the built VST3 and LV2 at
// once, with everything the battery does happening again and again: the automation of every
// parameter, host bypass, saves, loads into fresh instances, track names, the editor opened
// and closed (under X), prepares at other sample rates, and new listens. Memory at the end
// must be what it was after the first minute. Run by scripts/endurance.sh, never in CI:
//   NUVEL_ENDURANCE_MINUTES=10 xvfb-run -a tests_hote --gtest_filter='Endurance.*'

#include "test_batterie.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using hote::Format;
using namespace batterie;

namespace
{
struct Memoire
{
    double residente = 0; ///< MB of the process in RAM (VmRSS)
    double tas = 0;       ///< MB handed out by the allocator and not freed

    static Memoire maintenant()
    {
        Memoire m;
        std::ifstream statut ("/proc/self/status");
        std::string ligne;
        while (std::getline (statut, ligne))
            if (ligne.rfind ("VmRSS:", 0) == 0)
                m.residente = std::atof (ligne.c_str() + 6) / 1024.0;
        const auto info = mallinfo2();
        m.tas = (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
        return m;
    }
};

struct Joueur
{
    Format format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<Lecture> lecture;
    juce::MemoryBlock dernierEtat, etatVide;
};
} // namespace

TEST (Endurance, LectureLongueSansFuite)
{
    const char* texte = std::getenv ("NUVEL_ENDURANCE_MINUTES");
    if (texte == nullptr)
        GTEST_SKIP() << "the soak runs from scripts/endurance.sh";
    const double secondes = std::max (2.0, 60.0 * std::atof (texte));
    const bool editeur = std::getenv ("DISPLAY") != nullptr;
    if (editeur)
        tolererErreursX();

    std::vector<Joueur> joueurs;
    for (auto format : { Format::vst3, Format::lv2 })
    {
        Joueur j { format, ouvrir (format, 48000.0, 2), nullptr, {}, {} };
        ASSERT_NE (j.instance, nullptr);
        j.etatVide = etat (*j.instance);
        j.lecture = std::make_unique<Lecture> (*j.instance, format == Format::vst3 ? 31u : 37u, 1.0);
        joueurs.push_back (std::move (j));
    }

    const char* const noms[] = { "Voix lead", "Basse", "Mix bus", "Piste 12", "Nappe", "Overheads" };
    long sauvegardes = 0, rechargements = 0, editeurs = 0, preparations = 0, ecoutes = 0;
    Memoire apresUneMinute;
    bool mesuree = false;
    int minute = 0;
    const auto debut = std::chrono::steady_clock::now();
    auto ecoule = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count(); };

    for (long tour = 0; ecoule() < secondes; ++tour)
    {
        // The two instances take turns: each has its own turn every half second.
        auto& j = joueurs[(size_t) tour % joueurs.size()];
        const long k = tour / (long) joueurs.size();

        // Twice a second: the project is saved, the track renamed.
        j.dernierEtat = etat (*j.instance);
        ++sauvegardes;
        juce::AudioProcessor::TrackProperties piste;
        piste.name = noms[k % (long) std::size (noms)];
        j.instance->updateTrackProperties (piste);

        // Every 5 s: the last save loads into a fresh instance, which plays a little and goes.
        if (k % 10 == 3)
        {
            auto autre = ouvrir (j.format, 48000.0, 2);
            ASSERT_NE (autre, nullptr);
            autre->setStateInformation (j.dernierEtat.getData(), (int) j.dernierEtat.getSize());
            Bruit bruit (48000.0, true, (std::uint32_t) k);
            Conduite conduite;
            conduite.pause = 1024;
            EXPECT_EQ (jouer (*autre, bruit, 24000, conduite).nonFinis, 0);
            ++rechargements;
        }

        // Every 7 s: the editor, opened, refreshed and closed.
        if (editeur && k % 14 == 5)
        {
            juce::DocumentWindow fenetre ("Nuvel", juce::Colours::black, 0, true);
            std::unique_ptr<juce::AudioProcessorEditor> vue (j.instance->createEditorIfNeeded());
            ASSERT_NE (vue, nullptr);
            fenetre.setContentNonOwned (vue.get(), true);
            fenetre.setVisible (true);
            pomper (300);
            vue.reset();
            ++editeurs;
        }

        // Every 40 s: the host prepares again at another rate (transport stopped meanwhile).
        if (k % 80 == 41)
        {
            static const double frequencesTour[] = { 44100.0, 96000.0, 48000.0 };
            j.lecture->suspendre();
            repreparer (*j.instance, frequencesTour[(k / 80) % 3]);
            j.lecture->reprendre();
            ++preparations;
        }

        // Every 65 s: a project without anything learned is loaded, so the plug-in
        // listens again (and learns again twenty seconds of sound later).
        if (k % 130 == 70)
        {
            j.instance->setStateInformation (j.etatVide.getData(), (int) j.etatVide.getSize());
            ++ecoutes;
        }

        pomper (500 / (int) joueurs.size());

        if (ecoule() >= 60.0 * (minute + 1))
        {
            ++minute;
            const auto m = Memoire::maintenant();
            if (! mesuree)
            {
                apresUneMinute = m;
                mesuree = true;
            }
            std::printf ("minute %d: resident %.1f MB, heap in use %.1f MB; audio %.0f s + %.0f s; %ld saves, %ld reloads, %ld editors, %ld prepares, %ld new listens\n",
                         minute, m.residente, m.tas, joueurs[0].lecture->secondes.load(), joueurs[1].lecture->secondes.load(),
                         sauvegardes, rechargements, editeurs, preparations, ecoutes);
            std::fflush (stdout);
        }
    }

    for (auto& j : joueurs)
    {
        EXPECT_EQ (j.lecture->nonFinis.load(), 0) << hote::nomFormat (j.format);
        EXPECT_EQ (j.lecture->tempsReel.load(), 0) << hote::nomFormat (j.format) << ": allocations or locks in Nuvel's code on the audio thread";
        EXPECT_GT (j.lecture->corriges.load(), 0) << hote::nomFormat (j.format) << " never corrected";
    }

    const auto fin = Memoire::maintenant();
    std::printf ("after the first minute: resident %.1f MB, heap in use %.1f MB; at the end (%.1f min): resident %.1f MB, heap in use %.1f MB\n",
                 apresUneMinute.residente, apresUneMinute.tas, ecoule() / 60.0, fin.residente, fin.tas);
    if (mesuree)
    {
        // Between two measures a save, a reload or the message queue may hold a few hundred
        // kilobytes; a leak per save, reload or editor would be thousands of times that over
        // the run.
        EXPECT_LE (fin.tas, apresUneMinute.tas + 1.0);
        EXPECT_LE (fin.residente, apresUneMinute.residente + 8.0);
    }
    joueurs.clear();
}
