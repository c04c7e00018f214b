#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/ControleTempsReel.h"
#include "commun/Signaux.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

using matcheq::AccesMoteur;

TEST (ProcesseurTempsReel, NiAllocationNiVerrou)
{
    // The host's whole path: processBlock and processBlockBypassed on blocks of every size
    // from 1 to 4096, with a correction published, Amount and Bypass moved, the sample rate
    // changed and offline stretches rendered between blocks, as a host does.
    auto p = std::make_unique<MatchProcessor>();
    p->prepareToPlay (48000.0, 4096);
    float gains[matcheq::nbCloches], compensation[matcheq::nbCompensations] {};
    for (int i = 0; i < matcheq::nbCloches; ++i)
        gains[i] = (float) (i % 5) - 2.0f;
    AccesMoteur::transmission (AccesProcesseur::moteur (*p)).publier (gains, compensation, 0.02f, matcheq::nbCloches);

    auto* amount = &p->parametre (ids::amount);
    auto* bypass = &p->parametre (ids::bypass);
    juce::MidiBuffer midi;
    controle::Surveillance surveillance;
    kit::Alea bruit (7);
    // Under a sanitizer nothing is counted and every sample costs ten times more.
    const int pas = controle::actif() ? 1 : 7;
    for (int n = 1; n <= 4096; n += pas)
    {
        juce::AudioBuffer<float> tampon (2, n);
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
            {
                tampon.setSample (c, j, bruit.blancf());
            }
        if (n % 41 == 0)
            amount->setValueNotifyingHost ((float) ((n / 41) % 11) / 10.0f);
        if (n % 53 == 0)
            bypass->setValueNotifyingHost (bypass->getValue() > 0.5f ? 0.0f : 1.0f);
        if (n % 700 == 0)
            p->prepareToPlay (n % 1400 == 0 ? 44100.0 : 96000.0, 4096);
        if (n % 333 == 0)
            p->reset();
        if (n % 900 == 0)
            AccesMoteur::transmission (AccesProcesseur::moteur (*p)).publier (gains, compensation, 0.5f, 20 + n % 10);
        if (n % 500 == 0)
        {
            // A stretch rendered offline, where the block path waits for the worker; back in
            // real time, nothing of it is left to wait for.
            p->setNonRealtime (true);
            auto horsLigne = tampon;
            p->processBlock (horsLigne, midi);
            p->setNonRealtime (false);
        }

        surveillance ([&] {
            if (n % 17 == 0)
                p->processBlockBypassed (tampon, midi);
            else
                p->processBlock (tampon, midi);
        });
    }
    EXPECT_TRUE (AccesMoteur::aRecuDesGains (AccesMoteur::egaliseur (AccesProcesseur::moteur (*p))));
    if (! controle::actif())
        GTEST_SKIP() << "ran without counting: allocation and locking belong to the sanitizer";
    EXPECT_EQ (surveillance.total.allocations, 0);
    EXPECT_EQ (surveillance.total.liberations, 0);
    EXPECT_EQ (surveillance.total.blocages, 0);
}
