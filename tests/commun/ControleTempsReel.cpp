#include "ControleTempsReel.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define NUVEL_SANS_CONTROLE 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define NUVEL_SANS_CONTROLE 1
    #endif
#endif

namespace controle
{
namespace
{
// Plain thread-local integers: reading them allocates nothing and calls nothing.
thread_local bool arme = false;
thread_local long allocations = 0, liberations = 0, blocages = 0;
thread_local Filtre filtre = nullptr;
} // namespace

void filtrer (Filtre f) noexcept { filtre = f; }

void armer() noexcept
{
    allocations = liberations = blocages = 0;
    arme = true;
}

Compte desarmer() noexcept
{
    arme = false;
    Compte c;
    c.allocations = allocations;
    c.liberations = liberations;
    c.blocages = blocages;
    return c;
}

#ifdef NUVEL_SANS_CONTROLE
bool actif() noexcept
{
    return false;
}
void echouerAilleurs (long) noexcept {}
void echouerIci (long) noexcept {}
bool echecEnAttente() noexcept
{
    return false;
}
} // namespace controle
#else
bool actif() noexcept
{
    return true;
}

namespace
{
thread_local bool dansFiltre = false;

// The allocation asked to fail: its rank among the allocations still to come on the threads
// it concerns (0: none), and which threads those are.
std::atomic<long> rangEchec { 0 };
std::atomic<pthread_t> filDemandeur {};
std::atomic<bool> echecSurDemandeur { false };

void demanderEchec (long rang, bool surDemandeur) noexcept
{
    rangEchec.store (0);
    filDemandeur.store (pthread_self());
    echecSurDemandeur.store (surDemandeur);
    rangEchec.store (rang > 0 ? rang : 0);
}

/** True for the allocation that must fail. */
inline bool echoue() noexcept
{
    if (rangEchec.load (std::memory_order_relaxed) <= 0)
        return false;
    if ((pthread_equal (pthread_self(), filDemandeur.load()) != 0) != echecSurDemandeur.load())
        return false;
    return rangEchec.fetch_sub (1) == 1;
}

inline bool compte() noexcept
{
    if (! arme || dansFiltre)
        return false;
    if (filtre == nullptr)
        return true;
    dansFiltre = true;
    const bool oui = filtre();
    dansFiltre = false;
    return oui;
}

/** Counts an allocation; false when it must fail. */
[[nodiscard]] inline bool allocation() noexcept
{
    if (compte())
        ++allocations;
    return ! echoue();
}
inline void liberation (void* p) noexcept
{
    if (p != nullptr && compte())
        ++liberations;
}
inline void blocage() noexcept
{
    if (compte())
        ++blocages;
}
} // namespace

void echouerAilleurs (long rang) noexcept { demanderEchec (rang, false); }
void echouerIci (long rang) noexcept { demanderEchec (rang, true); }
bool echecEnAttente() noexcept { return rangEchec.load() > 0; }
} // namespace controle

    #include <dlfcn.h>
    #include <sched.h>
    #include <semaphore.h>
    #include <time.h>
    #include <unistd.h>

//==============================================================================================
// Allocation: forwarded to glibc's own allocator under its internal names.

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t n)
    {
        if (! controle::allocation())
            return nullptr;
        return __libc_malloc (n);
    }

    void* calloc (size_t n, size_t taille)
    {
        if (! controle::allocation())
            return nullptr;
        return __libc_calloc (n, taille);
    }

    void* realloc (void* p, size_t n)
    {
        if (! controle::allocation())
            return nullptr;
        return __libc_realloc (p, n);
    }

    void* memalign (size_t alignement, size_t n)
    {
        if (! controle::allocation())
            return nullptr;
        return __libc_memalign (alignement, n);
    }

    void* aligned_alloc (size_t alignement, size_t n)
    {
        if (! controle::allocation())
            return nullptr;
        return __libc_memalign (alignement, n);
    }

    int posix_memalign (void** p, size_t alignement, size_t n)
    {
        if (! controle::allocation())
            return 12; // ENOMEM
        if (alignement < sizeof (void*) || (alignement & (alignement - 1)) != 0)
            return 22; // EINVAL
        *p = __libc_memalign (alignement, n);
        return *p == nullptr && n != 0 ? 12 /* ENOMEM */ : 0;
    }

    void free (void* p)
    {
        controle::liberation (p);
        __libc_free (p);
    }
}

//==============================================================================================
// operator new and delete, every form.

namespace
{
void* nouveau (std::size_t n)
{
    if (! controle::allocation())
        throw std::bad_alloc();
    for (;;)
    {
        if (void* p = __libc_malloc (n == 0 ? 1 : n))
            return p;
        if (auto gestionnaire = std::get_new_handler())
            gestionnaire();
        else
            throw std::bad_alloc();
    }
}

void* nouveauAligne (std::size_t n, std::align_val_t a)
{
    if (! controle::allocation())
        throw std::bad_alloc();
    if (void* p = __libc_memalign ((size_t) a, n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void supprimer (void* p) noexcept
{
    controle::liberation (p);
    __libc_free (p);
}
} // namespace

void* operator new (std::size_t n) { return nouveau (n); }
void* operator new[] (std::size_t n) { return nouveau (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return nouveau (n);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return nouveau (n);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t n, std::align_val_t a) { return nouveauAligne (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return nouveauAligne (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return nouveauAligne (n, a);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try
    {
        return nouveauAligne (n, a);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* p) noexcept { supprimer (p); }
void operator delete[] (void* p) noexcept { supprimer (p); }
void operator delete (void* p, std::size_t) noexcept { supprimer (p); }
void operator delete[] (void* p, std::size_t) noexcept { supprimer (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { supprimer (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { supprimer (p); }
void operator delete (void* p, std::align_val_t) noexcept { supprimer (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { supprimer (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { supprimer (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { supprimer (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { supprimer (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { supprimer (p); }

//==============================================================================================
// Locks, waits, sleeps: counted, then forwarded to the next definition (the C library's).

namespace
{
template <typename Signature>
Signature suivante (const char* nom) noexcept
{
    return reinterpret_cast<Signature> (dlsym (RTLD_NEXT, nom));
}
} // namespace

    #define NUVEL_RELAIS(retour, nom, parametres, arguments)                                 \
        extern "C" retour nom parametres                                                     \
        {                                                                                    \
            using Signature = retour (*) parametres;                                         \
            static std::atomic<Signature> reelle { nullptr };                                \
            Signature reel = reelle.load (std::memory_order_relaxed);                        \
            if (reel == nullptr)                                                             \
                reelle.store (reel = suivante<Signature> (#nom), std::memory_order_relaxed); \
            controle::blocage();                                                             \
            return reel arguments;                                                           \
        }

NUVEL_RELAIS (int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
NUVEL_RELAIS (int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
NUVEL_RELAIS (int, pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t))
NUVEL_RELAIS (int, pthread_rwlock_rdlock, (pthread_rwlock_t * v), (v))
NUVEL_RELAIS (int, pthread_rwlock_wrlock, (pthread_rwlock_t * v), (v))
NUVEL_RELAIS (int, pthread_rwlock_tryrdlock, (pthread_rwlock_t * v), (v))
NUVEL_RELAIS (int, pthread_rwlock_trywrlock, (pthread_rwlock_t * v), (v))
NUVEL_RELAIS (int, pthread_spin_lock, (pthread_spinlock_t * v), (v))
NUVEL_RELAIS (int, pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
NUVEL_RELAIS (int, pthread_cond_timedwait, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
NUVEL_RELAIS (int, sem_wait, (sem_t * s), (s))
NUVEL_RELAIS (int, sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))
NUVEL_RELAIS (int, nanosleep, (const struct timespec* d, struct timespec* r), (d, r))
NUVEL_RELAIS (int, clock_nanosleep, (clockid_t c, int drapeaux, const struct timespec* d, struct timespec* r), (c, drapeaux, d, r))
NUVEL_RELAIS (int, usleep, (useconds_t u), (u))
NUVEL_RELAIS (int, sched_yield, (), ())

#endif
