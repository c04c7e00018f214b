#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace matcheq
{
/** The rendezvous between the worker thread and whoever must wait for it: the offline block
    path, a tool waiting for the worker to be idle, and the engine stopping the worker.

    The waiting side numbers its requests in `demandes` (`demanderEtAttendre`); the worker
    reads that number before a step (`demandeCourante`) and, once the whole step is over,
    stores it into `servies` (`servir`). Both sides wait on `signalHorsLigne` under
    `verrouHorsLigne`. Never touched by the audio thread of a host playing in real time. */
class RendezVousHorsLigne
{
public:
    /** Asks the worker for one whole step and waits until it is over, or the worker stops.
        With `secondes` > 0, gives up after that long and returns false. */
    bool demanderEtAttendre (double secondes = 0.0);

    /** The last request made (worker, before a step). */
    [[nodiscard]] std::uint64_t demandeCourante() const noexcept { return demandes.load (std::memory_order_acquire); }

    /** Marks every request up to `demande` served (worker, after the step that began with it). */
    void servir (std::uint64_t demande);

    /** The worker's pause between steps: ends early on a new request or a stop. */
    void patienter (std::uint64_t demande, int millisecondes);

    /** Stops the worker and releases every waiter; `arrete` then holds for good. */
    void arreter();
    [[nodiscard]] bool arrete() const noexcept { return arret.load(); }

private:
    std::atomic<bool> arret { false };
    std::atomic<std::uint64_t> demandes { 0 }, servies { 0 };
    std::mutex verrouHorsLigne;
    std::condition_variable signalHorsLigne;
};
} // namespace matcheq
