// Many instances of the processor in one process, run as a host runs them: each learns from
// 25 s of noise rendered offline (the block path then waits for its worker), then all play in
// real time, paced: every 256 samples at 48 kHz, one thread plays one block through each
// instance's processBlock in turn, and sleeps until the next block is due, while the main
// thread runs JUCE's message loop (the processors' timers) as a host's message thread does.
// Measured over the paced run, once every instance has learned, first for one instance alone,
// then for all of them:
// - processor time of the audio thread, per instance (ns per stereo frame, % of one core);
// - processor time of the other threads, per instance: the message thread, JUCE's timer
//   thread, and the rest (one worker per instance);
// - resident memory and threads added per instance.
// Each count runs in a process of its own (JUCE's message loop runs once per process).
//
//     bench_instances [instances [seconds of paced play]]      (64 and 5 by default)

#include "plugin/PluginProcessor.h"
#include "commun/Signaux.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double frequence = 48000.0;
constexpr int bloc = 256;
constexpr int blocHorsLigne = 4096;
constexpr int secondesEcoute = 25; // the listen ends after 20 s of sound

/** Processor time of every thread of the process so far, in ns, from the scheduler's own count. */
struct TempsDesFils
{
    double principal = 0, audio = 0, minuterie = 0, autres = 0;
};

double lireNombre (const std::string& chemin)
{
    std::ifstream f (chemin);
    double v = 0;
    f >> v;
    return v;
}

TempsDesFils tempsDesFils (long filAudio)
{
    TempsDesFils t;
    const long principal = (long) getpid();
    if (DIR* d = opendir ("/proc/self/task"))
    {
        while (const dirent* e = readdir (d))
        {
            if (e->d_name[0] == '.')
                continue;
            const long tid = std::atol (e->d_name);
            const std::string dossier = "/proc/self/task/" + std::string (e->d_name);
            const double ns = lireNombre (dossier + "/schedstat");
            std::string nom;
            std::getline (std::ifstream (dossier + "/comm"), nom);
            (tid == principal ? t.principal : tid == filAudio   ? t.audio
                                          : nom == "JUCE Timer" ? t.minuterie
                                                                : t.autres) += ns;
        }
        closedir (d);
    }
    return t;
}

int nombreDeFils()
{
    int n = 0;
    if (DIR* d = opendir ("/proc/self/task"))
    {
        while (const dirent* e = readdir (d))
            n += e->d_name[0] != '.';
        closedir (d);
    }
    return n;
}

/** Resident memory of the process, in bytes. */
double memoireResidente()
{
    std::ifstream f ("/proc/self/statm");
    double taille = 0, residente = 0;
    f >> taille >> residente;
    return residente * (double) sysconf (_SC_PAGESIZE);
}

/** A stereo noise loop, every instance reading it at its own offset; blocks never straddle its
    end, so that filling one costs two copies and stays out of the figures. */
struct Bruit
{
    juce::AudioBuffer<float> source { 2, 16 * blocHorsLigne };

    Bruit()
    {
        kit::Alea alea (3);
        kit::BruitRose gauche (kit::Alea (5)), droite (kit::Alea (7));
        for (int j = 0; j < source.getNumSamples(); ++j)
        {
            const float commun = 0.1f * alea.blancf();
            source.setSample (0, j, commun + (float) (0.5 * gauche()));
            source.setSample (1, j, commun + (float) (0.5 * droite()));
        }
    }

    /** `position` is a whole number of blocks of `b`, which divide the loop's length. */
    void remplir (juce::AudioBuffer<float>& b, long long position) const
    {
        const int debut = (int) (position % source.getNumSamples());
        for (int c = 0; c < 2; ++c)
            b.copyFrom (c, 0, source, c, debut, b.getNumSamples());
    }
};

struct Resultat
{
    int instances = 0;
    double audio = 0, principal = 0, minuterie = 0, autres = 0; // ns of processor time per second of play, per instance
    double nsParTrame = 0;                                      // audio thread, per instance and stereo frame
    double memoire = 0, fils = 0;                               // added per instance
    double retardMax = 0;                                       // latest block start after its due time, ms
};

Resultat mesurer (int nbInstances, double secondes, const Bruit& bruit)
{
    Resultat r;
    r.instances = nbInstances;
    const double memoireAvant = memoireResidente();
    const int filsAvant = nombreDeFils();

    std::vector<std::unique_ptr<MatchProcessor>> instances;
    for (int i = 0; i < nbInstances; ++i)
    {
        instances.push_back (std::make_unique<MatchProcessor>());
        instances.back()->setPlayConfigDetails (2, 2, frequence, blocHorsLigne);
        instances.back()->prepareToPlay (frequence, blocHorsLigne);
    }

    // Learning, offline: each block waits for the worker, so the listen ends within its 25 s.
    juce::AudioBuffer<float> tampon (2, blocHorsLigne);
    juce::MidiBuffer midi;
    int apprises = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        auto& p = *instances[i];
        p.setNonRealtime (true);
        for (long long position = 0; position < (long long) secondesEcoute * 48000 && p.lectureMoteur().enEcoute(); position += blocHorsLigne)
        {
            bruit.remplir (tampon, position + blocHorsLigne * (long long) i);
            p.processBlock (tampon, midi);
        }
        p.attendreRepos (10.0);
        p.setNonRealtime (false);
        apprises += ! p.lectureMoteur().enEcoute();
    }
    if (apprises != nbInstances)
        std::fprintf (stderr, "bench_instances: %d of %d instances learned\n", apprises, nbInstances);

    r.memoire = (memoireResidente() - memoireAvant) / nbInstances;
    r.fils = (double) (nombreDeFils() - filsAvant) / nbInstances;

    // Paced play: a second to settle (the corrections fade in), then the measured seconds.
    const int blocsReglage = (int) (frequence / bloc), blocsMesure = (int) (secondes * frequence / bloc);
    std::atomic<long> filAudio { 0 };
    TempsDesFils debut, fin;
    std::thread audio ([&] {
        filAudio = (long) syscall (SYS_gettid);
        juce::AudioBuffer<float> b (2, bloc);
        const auto periode = std::chrono::duration<double> (bloc / frequence);
        auto echeance = std::chrono::steady_clock::now();
        for (int k = 0; k < blocsReglage + blocsMesure; ++k)
        {
            if (k == blocsReglage)
                debut = tempsDesFils (filAudio);
            const double retard = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - echeance).count();
            if (k >= blocsReglage)
                r.retardMax = std::max (r.retardMax, retard);
            for (size_t i = 0; i < instances.size(); ++i)
            {
                bruit.remplir (b, (long long) (k + 7 * (int) i) * bloc);
                instances[i]->processBlock (b, midi);
            }
            echeance += std::chrono::duration_cast<std::chrono::steady_clock::duration> (periode);
            std::this_thread::sleep_until (echeance);
        }
        fin = tempsDesFils (filAudio);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    audio.join();

    const double duree = blocsMesure * bloc / frequence;
    r.audio = (fin.audio - debut.audio) / duree / nbInstances;
    r.principal = (fin.principal - debut.principal) / duree / nbInstances;
    r.minuterie = (fin.minuterie - debut.minuterie) / duree / nbInstances;
    r.autres = (fin.autres - debut.autres) / duree / nbInstances;
    r.nsParTrame = (fin.audio - debut.audio) / ((double) blocsMesure * bloc) / nbInstances;
    return r;
}

void imprimer (const Resultat& r)
{
    // ns of processor time per second is 1e-7 % of one core.
    std::printf ("%9d %12.1f %9.3f %10.4f %10.4f %10.4f %11.2f %8.2f %8.2f\n", r.instances, r.nsParTrame, r.audio * 1e-7,
                 r.principal * 1e-7, r.minuterie * 1e-7, r.autres * 1e-7, r.memoire / 1048576.0, r.fils, r.retardMax);
}
} // namespace

/** Runs `mesurer` in a child process of its own: false when it failed. */
bool mesurerAPart (int nbInstances, double secondes, Resultat& r)
{
    int tube[2];
    if (pipe (tube) != 0)
        return false;
    const pid_t enfant = fork();
    if (enfant == 0)
    {
        close (tube[0]);
        {
            juce::ScopedJuceInitialiser_GUI juce;
            const Bruit bruit;
            const Resultat resultat = mesurer (nbInstances, secondes, bruit);
            const bool ecrit = write (tube[1], &resultat, sizeof resultat) == (ssize_t) sizeof resultat;
            close (tube[1]);
            std::fflush (nullptr);
            _exit (ecrit ? 0 : 1);
        }
    }
    close (tube[1]);
    const bool lu = enfant > 0 && read (tube[0], &r, sizeof r) == (ssize_t) sizeof r;
    close (tube[0]);
    int statut = 0;
    if (enfant > 0)
        waitpid (enfant, &statut, 0);
    return lu && WIFEXITED (statut) && WEXITSTATUS (statut) == 0;
}

int main (int argc, char** argv)
{
    const int nombre = argc > 1 ? std::max (1, std::atoi (argv[1])) : 64;
    const double secondes = argc > 2 ? std::max (1.0, std::atof (argv[2])) : 5.0;

    std::printf ("Nuvel's kernel: %s; stereo 48 kHz, blocks of %d, paced at real time for %.0f s after learning\n",
                 matcheq::nomNoyau (matcheq::noyauLePlusRapide()), bloc, secondes);
    std::printf ("per instance: audio thread (ns per stereo frame, %% of one core); message thread, JUCE's timer thread\n"
                 "and the other threads (the workers), %% of one core; resident memory (MiB) and threads added;\n"
                 "latest block start after its due time (ms)\n");
    std::printf ("%9s %12s %9s %10s %10s %10s %11s %8s %8s\n", "instances", "audio ns/fr", "audio %", "message %", "timer %",
                 "others %", "memory MiB", "threads", "late ms");
    std::fflush (stdout);
    Resultat seul, tous;
    if (! mesurerAPart (1, secondes, seul))
        return 1;
    imprimer (seul);
    if (nombre > 1)
    {
        std::fflush (stdout);
        if (! mesurerAPart (nombre, secondes, tous))
            return 1;
        imprimer (tous);
        std::printf ("per instance, %d against 1: audio %.2f, message %.2f, timer %.2f, others %.2f, memory %.2f\n", nombre,
                     tous.audio / seul.audio, tous.principal / seul.principal, tous.minuterie / seul.minuterie,
                     tous.autres / seul.autres, tous.memoire / seul.memoire);
    }
    return 0;
}
