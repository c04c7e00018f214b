/*
 * Matches waiters to worker steps by number: a waiter leaves once the served number reaches its
 * own, so one step can release several waiters.
 */
#include "RendezVous.h"

#include <chrono>

namespace matcheq
{
bool RendezVousHorsLigne::demanderEtAttendre (double secondes)
{
    std::unique_lock<std::mutex> garde (verrouHorsLigne);
    // The lock keeps this load and the store together, so two callers cannot draw the same number.
    const std::uint64_t demande = demandes.load (std::memory_order_relaxed) + 1;
    demandes.store (demande, std::memory_order_release);
    signalHorsLigne.notify_all();
    const auto servie = [&] { return servies.load (std::memory_order_acquire) >= demande || arret.load(); };
    if (secondes <= 0.0)
    {
        signalHorsLigne.wait (garde, servie);
        return true;
    }
    // `servies` is read again because a stop also ends the wait: without service the answer is
    // then false.
    return signalHorsLigne.wait_for (garde, std::chrono::duration<double> (secondes), servie)
           && servies.load (std::memory_order_acquire) >= demande;
}

void RendezVousHorsLigne::servir (std::uint64_t demande)
{
    if (demande == servies.load (std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> garde (verrouHorsLigne);
    // Stored under the lock, so a waiter cannot test the old value and then miss the notification
    // before it sleeps.
    servies.store (demande, std::memory_order_release);
    signalHorsLigne.notify_all();
}

void RendezVousHorsLigne::patienter (std::uint64_t demande, int millisecondes)
{
    std::unique_lock<std::mutex> garde (verrouHorsLigne);
    signalHorsLigne.wait_for (garde, std::chrono::milliseconds (millisecondes),
                              [&] { return arret.load() || demandes.load (std::memory_order_relaxed) != demande; });
}

void RendezVousHorsLigne::arreter()
{
    arret.store (true);
    // Taking the lock here keeps a waiter from missing the stop between its test and its sleep.
    const std::lock_guard<std::mutex> garde (verrouHorsLigne);
    signalHorsLigne.notify_all();
}
} // namespace matcheq
