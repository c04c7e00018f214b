// The soak: minutes of simulated playback, in real time, through the built VST3 and LV2 at
// once, with everything the battery does happening again and again: the automation of every
// parameter, host bypass, saves, loads into fresh instances, track names, the editor opened
// and closed (under X), prepares at other sample rates, and new listens. Memory at the end
// must be what it was after the first minute. Run by scripts/endurance.sh, never in CI:
//   NUVEL_ENDURANCE_MINUTES=10 xvfb-run -a tests_hote --gtest_filter='Endurance.*'

#include "Batterie.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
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
    const int minutes = std::max (2, (int) std::lround (std::atof (texte)));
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
    long sauvegardes = 0, rechargements = 0, editeurs = 0, preparationsFaites = 0, ecoutes = 0;
    Memoire apresUneMinute;
    bool mesuree = false;
    int minute = 0;
    const auto debut = std::chrono::steady_clock::now();
    auto ecoule = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count(); };

    // Everything repeats every minute, so that the instances stand in the same state at every
    // minute mark (48 kHz, a correction learned some fifteen seconds before, no editor open)
    // and the memory read there compares like with like. Within a minute (t = seconds past the
    // mark): prepares at 96 kHz (t = 2), 44.1 kHz (12) and back to 48 kHz (22), a new listen
    // (24) that ends twenty seconds of sound later, the editor every 6 s (not across a mark),
    // a reload into a fresh instance every 5 s; saves and track names all the time.
    struct Rendezvous
    {
        double instant;
        double frequence;
    };
    const Rendezvous preparations[] = { { 2.0, 96000.0 }, { 12.0, 44100.0 }, { 22.0, 48000.0 } };
    double dernier = 0.0;

    Memoire derniere;
    for (long tour = 0; minute < minutes; ++tour)
    {
        // The two instances take turns, each about every half second.
        auto& j = joueurs[(size_t) tour % joueurs.size()];
        const double avant = std::fmod (dernier, 60.0);
        dernier = ecoule();
        const double t = std::fmod (dernier, 60.0);
        auto passe = [&] (double instant) { return avant < instant && t >= instant; };

        j.dernierEtat = etat (*j.instance);
        ++sauvegardes;
        juce::AudioProcessor::TrackProperties piste;
        piste.name = noms[(tour / 2) % (long) std::size (noms)];
        j.instance->updateTrackProperties (piste);

        if (std::fmod (t, 5.0) < std::fmod (avant, 5.0))
        {
            auto autre = ouvrir (j.format, 48000.0, 2);
            ASSERT_NE (autre, nullptr);
            autre->setStateInformation (j.dernierEtat.getData(), (int) j.dernierEtat.getSize());
            Bruit bruit (48000.0, true, (std::uint32_t) tour);
            Conduite conduite;
            conduite.pause = 1024;
            EXPECT_EQ (jouer (*autre, bruit, 24000, conduite).nonFinis, 0);
            ++rechargements;
        }

        // The editor: at every turn during the first minute, so that the framework's font and
        // glyph caches (which grow with what has been drawn, then stay) are warm at the first
        // mark; then every 6 s. At one of three sizes a host may give it.
        const bool echauffement = minute == 0 && dernier < 55.0;
        if (editeur && (echauffement || std::fmod (t, 6.0) < std::fmod (avant, 6.0)) && t > 1.0 && t < 56.0)
        {
            static const int tailles[][2] = { { 613, 445 }, { 920, 668 }, { 1380, 1002 } };
            juce::DocumentWindow fenetre ("Nuvel", juce::Colours::black, 0, true);
            std::unique_ptr<juce::AudioProcessorEditor> vue (j.instance->createEditorIfNeeded());
            ASSERT_NE (vue, nullptr);
            fenetre.setContentNonOwned (vue.get(), true);
            if (j.format == Format::vst3) // JUCE's LV2 host cannot resize the plug-in's window safely
                vue->setSize (tailles[editeurs % 3][0], tailles[editeurs % 3][1]);
            fenetre.setVisible (true);
            pomper (300);
            vue.reset();
            ++editeurs;
        }

        for (const auto& r : preparations)
            if (passe (r.instant))
                for (auto& p : joueurs)
                {
                    // The transport stops while the host prepares.
                    p.lecture->suspendre();
                    repreparer (*p.instance, r.frequence);
                    p.lecture->reprendre();
                    ++preparationsFaites;
                }

        if (passe (24.0))
            for (auto& p : joueurs)
            {
                p.instance->setStateInformation (p.etatVide.getData(), (int) p.etatVide.getSize());
                ++ecoutes;
            }

        pomper (500 / (int) joueurs.size());

        if (ecoule() >= 60.0 * (minute + 1))
        {
            ++minute;
            const auto m = Memoire::maintenant();
            derniere = m;
            if (! mesuree)
            {
                apresUneMinute = m;
                mesuree = true;
            }
            std::printf ("minute %d: resident %.1f MB, heap in use %.1f MB; audio %.0f s + %.0f s; %ld saves, %ld reloads, %ld editors, %ld prepares, %ld new listens\n",
                         minute, m.residente, m.tas, joueurs[0].lecture->secondes.load(), joueurs[1].lecture->secondes.load(),
                         sauvegardes, rechargements, editeurs, preparationsFaites, ecoutes);
            std::fflush (stdout);
        }
    }

    for (auto& j : joueurs)
    {
        EXPECT_EQ (j.lecture->nonFinis.load(), 0) << hote::nomFormat (j.format);
        EXPECT_EQ (j.lecture->tempsReel.load(), 0) << hote::nomFormat (j.format) << ": allocations or locks in Nuvel's code on the audio thread";
        EXPECT_GT (j.lecture->corriges.load(), 0) << hote::nomFormat (j.format) << " never corrected";
    }

    std::printf ("after the first minute: resident %.1f MB, heap in use %.1f MB; after minute %d: resident %.1f MB, heap in use %.1f MB\n",
                 apresUneMinute.residente, apresUneMinute.tas, minute, derniere.residente, derniere.tas);
    // Between two minute marks a save, a reload or the message queue may hold a few hundred
    // kilobytes; a leak per save, reload, editor or prepare would be thousands of times that
    // over the run.
    EXPECT_LE (derniere.tas, apresUneMinute.tas + 1.0);
    EXPECT_LE (derniere.residente, apresUneMinute.residente + 4.0);
    joueurs.clear();
}
