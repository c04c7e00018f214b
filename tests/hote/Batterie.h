#pragma once

// The validation battery's tools: test signals, a player that drives a hosted instance block by
// block as a host's audio thread does, a thread that automates every parameter, and the
// real-time check narrowed to Nuvel's own code.

#include "Hote.h"
#include "commun/ControleTempsReel.h"
#include "commun/Signaux.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace batterie
{
/** Every duration of the battery is multiplied by NUVEL_BATTERIE_ECHELLE (default 1), so that
    a sanitizer build can run the same battery in reasonable time. */
double echelle();

/** `secondes` × the scale, in samples at `frequence`, at least `minimum`. */
int duree (double secondes, double frequence, int minimum = 1);

/** A test signal, sample after sample: left, then right. */
class Source
{
public:
    virtual ~Source() = default;
    virtual float operator() (int canal) noexcept = 0;
};

/** Independent pink noise in each channel (Paul Kellet's filter), at about −20 dBFS RMS, with
    an optional +12 dB resonance at 1 kHz that takes its fine shape far from the pink target. */
class Bruit final : public Source
{
public:
    explicit Bruit (double frequence, bool resonance = false, std::uint32_t graine = 2024);
    float operator() (int canal) noexcept override;

private:
    kit::BruitRose canaux[2];
};

/** The same sine in both channels. */
class Sinus final : public Source
{
public:
    Sinus (double frequence, double hertz, float amplitude);
    float operator() (int canal) noexcept override;

    /** The largest step between two consecutive samples: 2 A sin(π f / fs). */
    [[nodiscard]] double pasMax() const noexcept;

private:
    double phase = 0, increment;
    float amplitude, valeur = 0;
};

/** Fills `n` samples of every channel of `tampon` from `source`. */
void remplir (juce::AudioBuffer<float>& tampon, int n, Source& source);

/** The track the offline renders are compared on: 45 s of stereo pink noise with a resonance at
    48 kHz, the same at every call. */
const juce::AudioBuffer<float>& pisteDeRendu();

/** The block sizes a host may use; 0 stands for a random size per block. */
inline constexpr int tailles[] = { 1, 2, 3, 32, 64, 511, 512, 1024, 4096, 0 };
inline constexpr double frequences[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
inline constexpr int tailleMax = 4096;

/** Real-time check of the audio thread, narrowed to Nuvel's own code.

    JUCE's plug-in wrappers and its hosting code run on the audio thread around the plug-in:
    the VST3 wrapper copies a channel map and takes the processor's callback lock for every
    block, the LV2 wrapper sets the bypass parameter every block (which notifies its listeners
    under their lock), the CLAP wrapper does the same for each parameter event it receives, and
    the host side locks its parameter queues. None of that is Nuvel's.
    A call counts only when a function of Nuvel's own code (processor, engine, editor) is on
    the stack; the others are tallied in `horsNuvel` and reported. */
namespace tempsreel
{
/** Whether a function, by its demangled name, belongs to Nuvel's own code (or is a template
    that Nuvel's code instantiated for its own types): the names of its classes and namespaces,
    listed by hand (a test checks the list against the plug-in's headers). */
bool estDeNuvel (const char* nom);

/** Reads the code ranges of the loaded Nuvel libraries; call after loading an instance. */
void preparer();

/** Arms the count on the calling thread with the filter above. */
void armer() noexcept;

/** Disarms and returns what Nuvel's code did since `armer`. */
controle::Compte desarmer() noexcept;

/** Calls of JUCE's wrapper and hosting seen on the calling thread while armed, since the start. */
long horsNuvel() noexcept;
} // namespace tempsreel

/** What a run of the player observed. */
struct Releve
{
    long blocs = 0;
    long echantillons = 0;
    long nonFinis = 0;          ///< output samples that are NaN or infinite
    long differents = 0;        ///< output samples that differ from the input
    long premierDifferent = -1; ///< index (since the start of the run) of the first one
    controle::Compte tempsReel; ///< allocations and locks of Nuvel's code on the audio thread

    void ajouter (const Releve& autre);
};

/** How the player drives the instance. */
struct Conduite
{
    int taille = 512;      ///< samples per block, 0 for a random size up to `tailleMax`
    int periodeBypass = 0; ///< every n-th block goes through processBlockBypassed (0: never)
    int periodeReset = 0;  ///< reset() before every n-th block (0: never)
    int pause = 0;         ///< sleep 1 ms every this many samples (0: as fast as possible)
    double vitesse = 0;    ///< play at this multiple of real time (0: no pacing but `pause`)
    std::uint32_t graine = 1;
};

/** Plays `n` samples of `source` through the instance on the calling thread (the audio thread),
    block by block as `conduite` says, and checks every output sample. `apres`, when given, is
    called after each block with the input and output of that block and its position. */
using Observateur = std::function<void (const juce::AudioBuffer<float>& entree, const juce::AudioBuffer<float>& sortie, long position)>;
Releve jouer (juce::AudioPluginInstance&, Source& source, long n, const Conduite& conduite,
              std::atomic<long>* compteurBlocs = nullptr, const Observateur& apres = {});

/** A host thread that sets random values across the whole range of the five parameters, one
    or more each time it sees that the audio thread has played (it follows `compteurBlocs`, and
    may see several blocks at once). */
class Automation
{
public:
    Automation (juce::AudioPluginInstance&, std::atomic<long>& compteurBlocs, std::uint32_t graine, bool bypass = true);
    ~Automation();
    long changements() const noexcept { return nombre.load(); }

    /** Waits (at most 60 s) until the thread has made its changes for the count of blocks
        `bloc`, which must stand still meanwhile (the audio thread calls this between two
        blocks); false when it did not. Each such wait at a new count means at least one
        more change. */
    bool attendre (long bloc) const;

    /** While held, the thread makes no change (it still follows the blocks); `retenir`
        returns once no change is under way. */
    void retenir();
    void relacher() noexcept { retenue.store (false); }

private:
    std::atomic<bool> arret { false }, retenue { false };
    std::atomic<long> nombre { 0 }, vu { 0 };
    std::atomic<long>& compteur;
    std::thread fil;
};

/** A host's audio thread: plays noise with a resonance through the instance until destroyed,
    in random block sizes with every 11th block bypassed by the host, while another thread
    automates every parameter. It can be suspended between two stretches of audio, for the
    host to prepare the instance again. */
class Lecture
{
public:
    explicit Lecture (juce::AudioPluginInstance&, std::uint32_t graine = 17, double vitesse = 0);
    ~Lecture();

    /** Waits until the audio thread stands between two stretches, and keeps it there. */
    void suspendre();
    void reprendre();

    std::atomic<long> nonFinis { 0 }, tempsReel { 0 }, corriges { 0 }, horsNuvel { 0 };
    std::atomic<double> secondes { 0 };

private:
    juce::AudioPluginInstance& instance;
    std::atomic<long> blocs { 0 };
    Automation automation;
    std::atomic<bool> arret { false }, enPause { false }, suspendu { false };
    std::thread fil;
};

/** Plays paced pink noise with a resonance until the correction shows in the output (for at
    most `maximum` seconds of wall time, and an hour of audio); returns the sample index of the
    first changed output sample, or −1. */
long apprendre (juce::AudioPluginInstance&, double frequence, double maximum = 300.0);

/** Plays paced noise at Amount 100 % until the output differs from the input (a correction in
    force); returns the samples played before that, or −1 after `maximum` seconds of wall time. */
long attendreCorrection (juce::AudioPluginInstance&, double frequence, double maximum = 60.0);

/** A console host is not a JUCE application, so JUCE leaves libX11's default error handler in
    place, which ends the process on the first error. Without a window manager, a hosted
    editor's window raises harmless BadAtom errors: this ignores X errors, as a DAW does. */
void tolererErreursX();

/** Runs the host's message loop for a while (the editor's refresh, the hosts' timers). */
void pomper (int millisecondes);

/** The instance's state in the host's format. */
juce::MemoryBlock etat (juce::AudioPluginInstance&);

/** The plug-in's own saved state ("NUVEL" XML) inside a state in the host's format: the
    VST3 host keeps it as base 64 in its IComponent element, the LV2 host in the plug-in's
    state string of its preset. Null when it cannot be found or read. */
std::unique_ptr<juce::XmlElement> etatNuvel (const juce::MemoryBlock& etatHote);

/** Loads an instance with 'canaux' channels, prepared for `frequence` and blocks up to `tailleMax`. */
std::unique_ptr<juce::AudioPluginInstance> ouvrir (hote::Format, double frequence, int canaux);

/** The channel counts the format can be loaded with (LV2: stereo only). */
std::vector<int> dispositions (hote::Format);

/** Releases and prepares again, as a host does on a change of rate or block size. */
void repreparer (juce::AudioPluginInstance&, double frequence);
} // namespace batterie
