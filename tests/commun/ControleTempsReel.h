#pragma once

/** Proof that a piece of code is fit for the audio thread.

    Linked into a test executable, ControleTempsReel.cpp replaces the allocation functions
    (malloc, calloc, realloc, the aligned ones, free, every operator new and delete) and the
    blocking ones (mutex, read-write lock, condition and semaphore waits, sleeps and yields)
    with versions that count their calls, then do the real work. Only calls made on a thread
    that has armed the count are counted, so other threads (a worker, the test framework)
    go on as usual. On request, one allocation fails instead (`echouerAilleurs`, `echouerIci`).

    Under AddressSanitizer or ThreadSanitizer the sanitizer owns those functions: nothing is
    replaced and `actif` is false, so tests still run the code but cannot count. */
namespace controle
{
struct Compte
{
    long allocations = 0; ///< allocation calls (malloc family, operator new)
    long liberations = 0; ///< releases of a non-null pointer (free, operator delete)
    long blocages = 0;    ///< mutex and lock acquisitions, waits, sleeps and yields

    [[nodiscard]] long total() const noexcept { return allocations + liberations + blocages; }
};

/** True when the functions are really replaced in this build. */
[[nodiscard]] bool actif() noexcept;

/** Starts counting on the calling thread. */
void armer() noexcept;

/** Decides whether a call seen on an armed thread counts: for instance only the calls made
    from one library's code, found by walking the stack. It runs on that thread with the count
    suspended, so it may call counted functions itself. Null (the default) counts every call. */
using Filtre = bool (*)() noexcept;

/** Sets the filter of the calling thread. */
void filtrer (Filtre) noexcept;

/** Stops counting on the calling thread and returns what was counted since `armer`. */
Compte desarmer() noexcept;

/** Makes one allocation fail, as when memory runs out: the `rang`-th allocation from now on
    (1: the next one) made on any thread but the calling one throws `std::bad_alloc` (operator
    new) or returns null (the malloc family). 0 withdraws the request. Nothing fails when the
    functions are not replaced (`actif` false). */
void echouerAilleurs (long rang) noexcept;

/** The same, for the allocations of the calling thread. */
void echouerIci (long rang) noexcept;

/** True while the allocation asked to fail has not been made yet. */
[[nodiscard]] bool echecEnAttente() noexcept;

/** Runs pieces of code with the count armed and adds up what they did in `total`. */
class Surveillance
{
public:
    /** Runs `f()` on the calling thread with the count armed. */
    template <typename Fonction>
    void operator() (Fonction&& f)
    {
        armer();
        f();
        const Compte c = desarmer();
        total.allocations += c.allocations;
        total.liberations += c.liberations;
        total.blocages += c.blocages;
    }

    Compte total;
};
} // namespace controle
