#include "Fichiers.h"

#include "Echec.h"
#include "Texte.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
/** Temporary files alive now, for the interruption handler, which may only call unlink:
    fixed storage, and a flag per slot written last when a slot is filled. */
constexpr int nbPlaces = 8;
std::array<std::array<char, PATH_MAX>, nbPlaces> enCours {};
volatile std::sig_atomic_t occupee[nbPlaces] {};

/** Temporary files being created and not yet in the list. The creating thread holds the
    interruption signals back meanwhile; a signal another thread takes waits here until the
    new file is listed (a few system calls), so that it is removed too. */
std::atomic<int> enCreation { 0 };
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void surInterruption (int signal)
{
    while (enCreation.load() != 0)
    {
    }
    for (int i = 0; i < nbPlaces; ++i)
        if (occupee[i])
            ::unlink (enCours[(size_t) i].data());
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

/** Holds SIGINT, SIGTERM and SIGHUP back on the calling thread, and marks a creation under
    way, for its lifetime: a signal that arrives meanwhile is delivered once the new file is
    in the list. */
class CreationProtegee
{
public:
    CreationProtegee()
    {
        sigset_t signaux;
        sigemptyset (&signaux);
        for (int s : { SIGINT, SIGTERM, SIGHUP })
            sigaddset (&signaux, s);
        pthread_sigmask (SIG_BLOCK, &signaux, &avant);
        enCreation.fetch_add (1);
    }

    ~CreationProtegee()
    {
        enCreation.fetch_sub (1);
        pthread_sigmask (SIG_SETMASK, &avant, nullptr);
    }

    CreationProtegee (const CreationProtegee&) = delete;
    CreationProtegee& operator= (const CreationProtegee&) = delete;

private:
    sigset_t avant {};
};

std::string message (int erreur)
{
    return std::strerror (erreur);
}

std::string dossierDe (const std::string& chemin)
{
    const auto barre = chemin.find_last_of ('/');
    if (barre == std::string::npos)
        return ".";
    return barre == 0 ? "/" : chemin.substr (0, barre);
}

std::string nomDe (const std::string& chemin)
{
    const auto barre = chemin.find_last_of ('/');
    return barre == std::string::npos ? chemin : chemin.substr (barre + 1);
}

/** The canonical form of a path whose last component may not exist yet. */
std::string canonique (const std::string& chemin)
{
    char tampon[PATH_MAX];
    if (::realpath (chemin.c_str(), tampon) != nullptr)
        return tampon;
    if (::realpath (dossierDe (chemin).c_str(), tampon) != nullptr)
        return std::string (tampon) + "/" + nomDe (chemin);
    return chemin;
}
} // namespace

bool memeFichier (const std::string& a, const std::string& b)
{
    struct stat sa = {};
    struct stat sb = {};
    if (::stat (a.c_str(), &sa) == 0 && ::stat (b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return canonique (a) == canonique (b);
}

FichierProvisoire::FichierProvisoire (const std::string& destination) : cible (destination)
{
    struct stat s
    {};
    if (::stat (cible.c_str(), &s) == 0 && S_ISDIR (s.st_mode))
        throw Echec (Echec::fichier, texte::guillemets (cible) + " est un dossier, pas un fichier");

    // ".nom.nuvel-XXXXXX.wav": hidden, unique, and with the destination's extension, by which
    // the framework recognises an audio file when it reads it back.
    const auto nom = nomDe (cible);
    const auto point = nom.find_last_of ('.');
    const auto extension = point == std::string::npos || point == 0 ? std::string() : nom.substr (point);
    provisoire = dossierDe (cible) + "/." + nom.substr (0, nom.size() - extension.size()) + ".nuvel-XXXXXX" + extension;
    if (provisoire.size() >= PATH_MAX)
        throw Echec (Echec::fichier, "chemin trop long : " + texte::guillemets (cible));

    std::vector<char> modele (provisoire.begin(), provisoire.end());
    modele.push_back (0);
    int fd = -1;
    int erreur = 0;
    {
        // From its creation to its place in the list, an interruption cannot leave the file
        // behind. Nothing in here allocates: a signal taken meanwhile by another thread waits
        // for a few system calls only.
        const CreationProtegee protection;
        for (int i = 0; i < nbPlaces; ++i)
            if (! occupee[i])
            {
                place = i;
                break;
            }
        fd = ::mkstemps (modele.data(), (int) extension.size());
        erreur = errno;
        if (fd >= 0 && place >= 0)
        {
            std::memcpy (enCours[(size_t) place].data(), modele.data(), modele.size());
            occupee[place] = 1;
        }
    }
    if (fd < 0)
        throw Echec (Echec::fichier, "impossible d'écrire " + texte::guillemets (cible) + " : " + message (erreur));
    provisoire = modele.data();

    // mkstemp makes the file private; the result gets the permissions of any new file.
    const auto masque = ::umask (0);
    ::umask (masque);
    ::fchmod (fd, 0666 & ~masque);
    ::close (fd);
}

FichierProvisoire::~FichierProvisoire()
{
    if (! valide)
        ::unlink (provisoire.c_str());
    if (place >= 0)
        occupee[place] = 0;
}

void FichierProvisoire::ecrire (const void* donnees, size_t taille)
{
    const int fd = ::open (provisoire.c_str(), O_WRONLY | O_TRUNC);
    bool ok = fd >= 0;
    const auto* p = static_cast<const char*> (donnees);
    while (ok && taille > 0)
    {
        const auto n = ::write (fd, p, taille);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
        {
            p += n;
            taille -= (size_t) n;
        }
    }
    const int erreur = errno;
    if (fd >= 0)
        ::close (fd);
    if (! ok)
        throw Echec (Echec::fichier, "impossible d'écrire " + texte::guillemets (cible) + " : " + message (erreur));
}

void FichierProvisoire::valider()
{
    const int fd = ::open (provisoire.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync (fd) != 0)
    {
        const int erreur = errno;
        if (fd >= 0)
            ::close (fd);
        throw Echec (Echec::fichier, "impossible d'écrire " + texte::guillemets (cible) + " : " + message (erreur));
    }
    ::close (fd);

    if (::rename (provisoire.c_str(), cible.c_str()) != 0)
        throw Echec (Echec::fichier, "impossible de remplacer " + texte::guillemets (cible) + " : " + message (errno));
    valide = true;
    if (place >= 0)
        occupee[place] = 0;
}

void nettoyerSiInterrompu()
{
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        std::signal (s, surInterruption);
}
