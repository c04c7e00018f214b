// The validation battery, part two: what the listener hears when the host or the user moves
// things while a correction is in force. No clicks across bypass toggles, Amount jumps and the
// hand-off of a new correction; the bypass and Amount 0, once their glides are over, give the
// input back bit for bit.

#include "Batterie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using hote::Format;
using namespace batterie;

namespace
{
constexpr double frequence = 48000.0;
// The listened noise has a +12 dB resonance at 1 kHz: the correction cuts hardest there, so a
// discontinuity between dry and corrected sound would be largest at that frequency.
constexpr double hertz = 1000.0;
constexpr float amplitude = 0.5f;

class BatterieClics : public ::testing::TestWithParam<Format>
{
};

/** Follows the output of the whole run across blocks: its largest sample-to-sample step, the
    peak of the current hold's last tenth of a second, and the samples that differ from the
    input where they must not. */
struct Ecoute
{
    float precedent[2] {};
    bool aPrecedent = false;
    double pasMax = 0;
    long positionPasMax = -1;
    long position = 0;

    void suivre (const juce::AudioBuffer<float>& sortie)
    {
        const int n = sortie.getNumSamples();
        for (int c = 0; c < std::min (2, sortie.getNumChannels()); ++c)
        {
            const float* y = sortie.getReadPointer (c);
            for (int j = 0; j < n; ++j)
            {
                const float avant = j > 0 ? y[j - 1] : precedent[c];
                if ((j > 0 || aPrecedent) && std::abs ((double) y[j] - avant) > pasMax)
                {
                    pasMax = std::abs ((double) y[j] - avant);
                    positionPasMax = position + j;
                }
            }
            precedent[c] = y[n - 1];
        }
        aPrecedent = true;
        position += n;
    }
};

/** One step of the script: plays `secondes` of the sine; returns the output's peak over the
    last 0.1 s, and counts into `ecarts` the samples that differ from the input after
    `egalApres` seconds (when not negative). With `vitesse`, plays at that multiple of real
    time instead of as fast as the worker allows. */
struct Etape
{
    double crete = 0;
    long ecarts = 0;
};

Etape tenir (juce::AudioPluginInstance& instance, Sinus& sinus, Ecoute& ecoute, double secondes,
             double egalApres = -1.0, bool bypassHote = false, int taille = 512, double vitesse = 0.0)
{
    Etape etape;
    const long n = (long) (secondes * frequence);
    const long debutCrete = n - (long) (0.1 * frequence);
    const long debutEgal = egalApres < 0 ? n : (long) (egalApres * frequence);
    Conduite conduite;
    conduite.taille = taille;
    conduite.periodeBypass = bypassHote ? 1 : 0;
    conduite.pause = vitesse > 0.0 ? 0 : 1024;
    conduite.vitesse = vitesse;
    const auto releve = jouer (instance, sinus, n, conduite, nullptr,
                               [&] (const juce::AudioBuffer<float>& entree, const juce::AudioBuffer<float>& sortie, long position) {
                                   ecoute.suivre (sortie);
                                   for (int c = 0; c < sortie.getNumChannels(); ++c)
                                       for (int j = 0; j < sortie.getNumSamples(); ++j)
                                       {
                                           if (position + j >= debutCrete)
                                               etape.crete = std::max (etape.crete, (double) std::abs (sortie.getSample (c, j)));
                                           if (position + j >= debutEgal && sortie.getSample (c, j) != entree.getSample (c, j))
                                               ++etape.ecarts;
                                       }
                               });
    EXPECT_EQ (releve.nonFinis, 0);
    EXPECT_EQ (releve.tempsReel.total(), 0) << "allocations or locks in Nuvel's code on the audio thread";
    return etape;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, BatterieClics, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (BatterieClics, BypassAmountEtReleveSansClic)
{
    const bool lv2 = GetParam() == Format::lv2;
    auto instance = ouvrir (GetParam(), frequence, 2);
    ASSERT_NE (instance, nullptr);
    hote::regler (*instance, "Amount", 100.0f);

    // The listen ends on the noise (a sine alone is too narrow a spectrum to correct), then
    // the correction's first 3 s fade runs its course before the sine starts.
    ASSERT_GE (apprendre (*instance, frequence), (long) (20 * frequence)) << "the correction came before the end of the listen";
    {
        Bruit bruit (frequence, true, 5u);
        Conduite conduite;
        conduite.pause = 2048;
        jouer (*instance, bruit, (long) (3.5 * frequence), conduite);
    }
    Sinus sinus (frequence, hertz, amplitude);
    Ecoute ecoute;
    double gainMax = 1.0, gainMin = 1.0;
    auto noter = [&] (const Etape& e) {
        gainMax = std::max (gainMax, e.crete / amplitude);
        gainMin = std::min (gainMin, e.crete / amplitude);
    };

    // The sine alone for a moment, so that the switch from the noise is not measured.
    {
        Ecoute avant;
        tenir (*instance, sinus, avant, 0.2);
        ecoute.precedent[0] = avant.precedent[0];
        ecoute.precedent[1] = avant.precedent[1];
        ecoute.aPrecedent = true;
    }
    noter (tenir (*instance, sinus, ecoute, 0.3));
    const auto etatAvant = etat (*instance);

    // Amount jumps from one end to the other; at 0 % after its glide, the input comes back exactly.
    for (float amount : { 0.0f, 200.0f, 0.0f, 200.0f, 100.0f })
    {
        hote::regler (*instance, "Amount", amount);
        const auto e = tenir (*instance, sinus, ecoute, 0.6, amount == 0.0f ? 0.45 : -1.0);
        noter (e);
        if (amount == 0.0f)
        {
            EXPECT_EQ (e.ecarts, 0) << "Amount 0 after its glide changes the sound";
        }
    }

    // Bypass toggles, by the plug-in's own parameter (its editor's switch) and by the host;
    // once the 30 ms glide is over (plus a chunk, and a block for an LV2 parameter that arrives
    // with the next block), the output is the input bit for bit. An LV2 host bypasses through
    // its "enabled" port (JUCE's LV2 hosting runs the plug-in as usual in processBlockBypassed).
    auto* interrupteur = hote::bypassDuGreffon (*instance);
    auto* portEnabled = hote::bypassDeLHote (*instance);
    ASSERT_NE (interrupteur, nullptr);
    ASSERT_EQ (portEnabled != nullptr, lv2);
    for (int k = 0; k < 3; ++k)
    {
        interrupteur->setValueNotifyingHost (1.0f);
        EXPECT_EQ (tenir (*instance, sinus, ecoute, 0.25, 0.06).ecarts, 0) << "bypass, toggle " << k;
        interrupteur->setValueNotifyingHost (0.0f);
        noter (tenir (*instance, sinus, ecoute, 0.25));
        if (lv2)
            portEnabled->setValueNotifyingHost (1.0f);
        EXPECT_EQ (tenir (*instance, sinus, ecoute, 0.25, 0.06, ! lv2).ecarts, 0) << "host bypass, toggle " << k;
        if (lv2)
            portEnabled->setValueNotifyingHost (0.0f);
        noter (tenir (*instance, sinus, ecoute, 0.25));
    }

    // Hand-offs of new corrections: a family chosen by hand (0.8 s cross-fade), at 100 % and at
    // 200 %, then the saved state loaded back (0.12 s cross-fade). The worker designs each in
    // its own time: these holds play in real time, as behind a sound card, so that it has the
    // hold's whole length of wall time to hand over, and the cross-fade runs its course inside
    // the hold rather than wherever a fast player happens to be.
    hote::regler (*instance, "Famille", 5.0f);
    noter (tenir (*instance, sinus, ecoute, 1.5, -1.0, false, 512, 1.0));
    hote::regler (*instance, "Amount", 200.0f);
    noter (tenir (*instance, sinus, ecoute, 0.6, -1.0, false, 512, 1.0));
    hote::regler (*instance, "Famille", 13.0f);
    noter (tenir (*instance, sinus, ecoute, 1.5, -1.0, false, 512, 1.0));
    instance->setStateInformation (etatAvant.getData(), (int) etatAvant.getSize());
    noter (tenir (*instance, sinus, ecoute, 0.6, -1.0, false, 512, 1.0));

    // The sine's step is 2 A sin(π f / fs). In steady state the output is the same sine scaled
    // by the plug-in's gain at f, so its step is at most that step times the largest gain
    // measured in steady state (`gainMax`, over every hold above). While a gain glides, the
    // envelope and the phase of the sine move too: at most (G − 1) in gain and 1 rad of phase
    // shift over the quickest glide (the 30 ms bypass), which adds A ((G − 1) + G) per 30 ms of
    // samples. A click, a hard switch between dry and corrected sound or a bell's memory thrown
    // away, is a step of the order of A |G e^{iφ} − 1|: tens of times the bound.
    const double pasEntree = sinus.pasMax();
    const double glissement = amplitude * ((gainMax - 1.0) + gainMax) / (0.03 * frequence);
    const double borne = pasEntree * gainMax + glissement;
    std::printf ("%s: input step %.5f, steady gains at %g Hz from %.3f to %.3f, bound %.5f, largest output step %.5f at %.3f s\n",
                 hote::nomFormat (GetParam()), pasEntree, hertz, gainMin, gainMax, borne, ecoute.pasMax,
                 (double) ecoute.positionPasMax / frequence);
    EXPECT_LT (gainMin, 0.7) << "the correction barely acts at " << hertz << " Hz: a hard switch would not show there";
    EXPECT_LE (ecoute.pasMax, borne) << "a click at " << (double) ecoute.positionPasMax / frequence << " s into the sine";
}

TEST_P (BatterieClics, BypassExactDansToutesLesTaillesDeBloc)
{
    auto instance = ouvrir (GetParam(), frequence, 2);
    ASSERT_NE (instance, nullptr);
    ASSERT_GE (apprendre (*instance, frequence), 0);
    hote::regler (*instance, "Amount", 200.0f);
    Sinus sinus (frequence, 440.0, amplitude);
    for (int taille : tailles)
    {
        // The glide (30 ms), a chunk, and for LV2 the block that carries the parameter.
        const double apres = 0.03 + (32.0 + 2.0 * (taille > 0 ? taille : tailleMax)) / frequence;
        Ecoute ecoute;
        hote::bypassDuGreffon (*instance)->setValueNotifyingHost (1.0f);
        EXPECT_EQ (tenir (*instance, sinus, ecoute, apres + 0.1, apres, false, taille).ecarts, 0) << "blocks of " << taille;
        hote::bypassDuGreffon (*instance)->setValueNotifyingHost (0.0f);
        EXPECT_GT (tenir (*instance, sinus, ecoute, 0.15, 0.0, false, taille).ecarts, 0) << "blocks of " << taille << ": no correction";
    }
}
