#include "OutilsNuvel.h"
#include "plugin/CompatJuce.h"
#include "commun/Signaux.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ebur128.h>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace outils
{
namespace
{
std::string contenu (const juce::File& f)
{
    return f.loadFileAsString().toStdString();
}

// A new folder of this process's own under the system's temporary folder. ctest runs several
// test processes at once: a name picked by looking for one that does not exist yet could be
// picked by two of them before either creates it.
juce::File dossierPrive (const char* prefixe)
{
    // mkdtemp replaces the six X in place and creates the folder in the same step, so the string
    // must be writable and is the only place the final name can be read from.
    auto modele = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (juce::String (prefixe) + "-XXXXXX")
                      .getFullPathName()
                      .toStdString();
    if (::mkdtemp (modele.data()) == nullptr)
        throw std::runtime_error ("mkdtemp: " + modele);
    return juce::File (juce::String::fromUTF8 (modele.c_str()));
}
} // namespace

Execution lancer (const std::vector<std::string>& arguments)
{
    const auto dossier = dossierPrive ("nuvel-execution");
    const auto sortie = dossier.getChildFile ("sortie.txt");
    const auto erreurs = dossier.getChildFile ("erreurs.txt");

    // The pointers in argv lead into these strings, so the list must be complete before they are
    // taken: a later insertion could move the strings. execv needs the null pointer that ends
    // argv.
    std::vector<std::string> mots { NUVEL_BINAIRE };
    mots.insert (mots.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& m : mots)
        argv.push_back (m.data());
    argv.push_back (nullptr);

    // Both paths are built before the fork, which leaves the child nothing but system calls
    // between fork and execv.
    const auto cheminSortie = sortie.getFullPathName().toStdString();
    const auto cheminErreurs = erreurs.getFullPathName().toStdString();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Reading /dev/null gives end of file at once, so a program that reads its standard input
        // does not wait for a terminal.
        const int nul = ::open ("/dev/null", O_RDONLY);
        const int o = ::open (cheminSortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open (cheminErreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (nul, 0);
        ::dup2 (o, 1);
        ::dup2 (e, 2);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }
    int statut = 0;
    ::waitpid (pid, &statut, 0);

    Execution x;
    // A normal end gives the exit code itself, and a death by signal gives 128 plus its number, as
    // shells do: signal 11 becomes 139. The child returns 127 when execv could not start the
    // program.
    x.code = WIFEXITED (statut) ? WEXITSTATUS (statut) : 128 + WTERMSIG (statut);
    x.sortie = contenu (sortie);
    x.erreurs = contenu (erreurs);
    dossier.deleteRecursively();
    return x;
}

Dossier::Dossier()
{
    racine = dossierPrive ("nuvel-essai");
}

Dossier::~Dossier()
{
    racine.deleteRecursively();
}

std::string Dossier::chemin (const std::string& nom) const
{
    return racine.getChildFile (juce::String::fromUTF8 (nom.c_str())).getFullPathName().toStdString();
}

std::vector<std::string> Dossier::fichiers() const
{
    // The second search, with the pattern for names that begin with a dot, adds the hidden
    // entries. A name found by both searches is dropped after the sort, since std::unique only
    // removes neighbours.
    std::vector<std::string> noms;
    for (const auto& f : racine.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        noms.push_back (f.getFileName().toStdString());
    for (const auto& f : racine.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        noms.push_back (f.getFileName().toStdString());
    std::sort (noms.begin(), noms.end());
    noms.erase (std::unique (noms.begin(), noms.end()), noms.end());
    return noms;
}

void ecrire (const std::string& chemin, const juce::AudioBuffer<float>& son, double frequence, int bits)
{
    const juce::File f (juce::String::fromUTF8 (chemin.c_str()));
    // JUCE opens an existing file for appending, so the old one must go first or the new audio
    // would follow its content.
    f.deleteFile();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (f.getFileExtension());
    std::unique_ptr<juce::OutputStream> flux = f.createOutputStream();
    auto w = compat::ecrivain (*format, flux, frequence, son.getNumChannels(), bits, {});
    if (w == nullptr)
        throw std::runtime_error ("format refusé pour " + chemin);
    w->writeFromAudioSampleBuffer (son, 0, son.getNumSamples());
}

Son lire (const std::string& chemin)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (juce::File (juce::String::fromUTF8 (chemin.c_str()))));
    if (r == nullptr)
        throw std::runtime_error ("illisible : " + chemin);
    Son s;
    // The reader fills the buffer but does not size it, so channels and length are set from the
    // header first.
    s.echantillons.setSize ((int) r->numChannels, (int) r->lengthInSamples);
    r->read (&s.echantillons, 0, (int) r->lengthInSamples, 0, true, true);
    s.frequence = r->sampleRate;
    s.bits = (int) r->bitsPerSample;
    s.format = r->getFormatName().toStdString();
    return s;
}

juce::AudioBuffer<float> sinus (double hz, double secondes, double frequence, int canaux, float niveau)
{
    juce::AudioBuffer<float> b (canaux, (int) std::lround (secondes * frequence));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const auto v = (float) kit::sinus (hz, niveau, frequence, i);
        for (int c = 0; c < canaux; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

juce::AudioBuffer<float> bruitRoseBosse (double secondes, double frequence, double bosseHz, double bosseDb)
{
    juce::AudioBuffer<float> b (2, (int) std::lround (secondes * frequence));
    kit::Alea alea; // one generator, left channel first, then right
    for (int c = 0; c < 2; ++c)
    {
        // Filters start from silence for each channel, while the generator runs on, so the two
        // channels carry different noise. White noise in [−0.5, 0.5) is doubled to [−1, 1) before
        // the pink filter.
        kit::FiltreRose rose;
        kit::Resonance bosse (frequence, bosseHz, bosseDb);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) bosse.directe (rose (2.0 * alea.blanc())));
    }
    return b;
}

double sonie (const juce::AudioBuffer<float>& son, double frequence)
{
    const int nc = son.getNumChannels();
    auto* etat = ebur128_init ((unsigned int) nc, (unsigned long) std::lround (frequence), EBUR128_MODE_I);
    // libebur128 takes interleaved samples and a count of frames, not of samples: in stereo, frame
    // 3 of the right channel lies at 3 * 2 + 1 = 7.
    std::vector<float> entrelace ((size_t) son.getNumSamples() * (size_t) nc);
    for (int i = 0; i < son.getNumSamples(); ++i)
        for (int c = 0; c < nc; ++c)
            entrelace[(size_t) (i * nc + c)] = son.getSample (c, i);
    ebur128_add_frames_float (etat, entrelace.data(), (size_t) son.getNumSamples());
    double l = 0;
    ebur128_loudness_global (etat, &l);
    ebur128_destroy (&etat);
    return l;
}

juce::var rapport (const std::string& chemin)
{
    // A file that is absent or is not valid JSON gives a void var rather than an exception.
    return juce::JSON::parse (juce::File (juce::String::fromUTF8 (chemin.c_str())));
}
} // namespace outils
