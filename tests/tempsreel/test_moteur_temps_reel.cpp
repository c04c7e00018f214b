#include "commun/AccesMoteur.h"
#include "commun/ControleTempsReel.h"
#include "commun/Signaux.h"
#include "matcheq/Moteur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace matcheq;

TEST (ControleTempsReel, CompteCeQuIlDoitCompter)
{
    if (! controle::actif())
        GTEST_SKIP() << "allocation and locking functions belong to the sanitizer in this build";
    controle::Surveillance surveillance;
    std::mutex mutex;
    surveillance ([&] {
        // Stored through volatile pointers so that the compiler cannot elide the pairs.
        void* volatile p = ::operator new (100);
        ::operator delete (p);
        void* volatile q = std::malloc (10);
        std::free (q);
        {
            const std::lock_guard<std::mutex> g (mutex);
        }
        std::this_thread::yield();
    });
    EXPECT_EQ (surveillance.total.allocations, 2);
    EXPECT_EQ (surveillance.total.liberations, 2);
    EXPECT_EQ (surveillance.total.blocages, 2);

    // Another thread's calls are not counted.
    controle::armer();
    std::thread ([] { delete new int (3); }).join();
    const auto c = controle::desarmer();
    EXPECT_GT (c.total(), 0); // starting and joining a thread does allocate and wait...
    controle::armer();
    const auto vide = controle::desarmer();
    EXPECT_EQ (vide.total(), 0); // ...but an empty span counts nothing
}

TEST (MoteurTempsReel, NiAllocationNiVerrou)
{
    // Blocks of every size from 1 to 4096, mono and stereo, with hand-offs published from
    // another thread as fast as it can, Amount moves, bypass toggles, new sample rates and
    // resets in between. The worker runs beside it. The audio thread must never allocate,
    // free, lock, wait or sleep.
    auto moteur = AccesMoteur::nouveauSansTravailleur(); // this test is the only consumer and writer
    moteur->preparer (48000.0);

    std::atomic<bool> fini { false };
    std::thread ecrivain ([&] {
        float gains[nbCloches], compensation[nbCompensations] {};
        for (int v = 0; ! fini.load(); ++v)
        {
            for (int i = 0; i < nbCloches; ++i)
                gains[i] = (float) ((v + i) % 13) - 6.0f;
            for (int e = 1; e < nbCompensations; ++e)
                compensation[e] = -0.05f * (float) e;
            AccesMoteur::transmission (*moteur).publier (gains, compensation, (float) (v % 4) * 0.01f, 20 + v % 12);
            std::this_thread::sleep_for (std::chrono::microseconds (v % 8 == 0 ? 0 : 300));
        }
    });

    // The audio thread must see at least one hand-off, however late the writer starts on a
    // loaded machine: the walk begins once the first one is published.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (AccesMoteur::transmission (*moteur).derniereGeneration() < 2 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    if (AccesMoteur::transmission (*moteur).derniereGeneration() < 2)
    {
        fini.store (true);
        ecrivain.join();
        FAIL() << "the writer never published";
    }

    const int plus = 4096;
    std::vector<float> gauche ((size_t) plus), droite ((size_t) plus);
    const double frequences[] = { 44100.0, 96000.0, 22050.0, 8000.0, 1.0, 768000.0, 48000.0 };
    controle::Surveillance surveillance;
    kit::Alea bruit (1);
    // Under a sanitizer nothing is counted and every sample costs ten times more: a sparser
    // walk through the sizes still exercises the hand-off under the race detector.
    const int pas = controle::actif() ? 1 : 7;
    for (int n = 1; n <= plus; n += pas)
    {
        for (int j = 0; j < n; ++j)
        {
            gauche[(size_t) j] = bruit.blancf();
            droite[(size_t) j] = -gauche[(size_t) j];
        }
        if (n % 97 == 0)
            gauche[(size_t) (n / 2)] = std::nanf ("");
        float* canaux[2] = { gauche.data(), droite.data() };
        const float amount = (float) ((n * 7) % 23) / 10.0f;
        const bool bypass = (n / 37) % 4 == 3;

        surveillance ([&] {
            moteur->traiter (canaux, n % 3 == 0 ? 1 : 2, n, amount, bypass);
            if (n % 500 == 0)
                moteur->preparer (frequences[(n / 500) % 7]);
            if (n % 333 == 0)
                moteur->reinitialiserFiltres();
        });
        if (n % 64 == 0)
            AccesMoteur::anneaux (*moteur).abandonner(); // a worker that drains now and then
    }
    fini.store (true);
    ecrivain.join();

    EXPECT_TRUE (AccesMoteur::aRecuDesGains (AccesMoteur::egaliseur (*moteur)));
    EXPECT_GT (AccesMoteur::anneaux (*moteur).debordementsComptes(), 0);
    if (! controle::actif())
        GTEST_SKIP() << "ran without counting: allocation and locking belong to the sanitizer";
    EXPECT_EQ (surveillance.total.allocations, 0);
    EXPECT_EQ (surveillance.total.liberations, 0);
    EXPECT_EQ (surveillance.total.blocages, 0);
}
