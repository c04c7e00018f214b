// Offline bounces through the built VST3 and LV2. A host that renders faster than real time
// says so (the non-real-time flag); the plug-in then waits for its worker wherever the output
// depends on it. Two renders of the same 45 s track, pushed as fast as the host can push them,
// come out the same bit for bit and learn from every captured sample; once the correction has
// faded in, they give the very samples of a render at the pace of a sound card, where the
// worker keeps up on its own and the audio thread never waits.

#include "Batterie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using hote::Format;
using namespace batterie;

namespace
{
constexpr double frequence = 48000.0;
constexpr int bloc = 512;

/** Plays a buffer, sample after sample. */
class SourceTampon final : public Source
{
public:
    explicit SourceTampon (const juce::AudioBuffer<float>& t) : tampon (t) {}
    float operator() (int canal) noexcept override
    {
        const float v = tampon.getSample (canal, position);
        if (canal == 1)
            ++position;
        return v;
    }

private:
    const juce::AudioBuffer<float>& tampon;
    int position = 0;
};

struct Rendu
{
    juce::AudioBuffer<float> sortie;
    juce::String appris;        ///< the learned profile, as the saved state holds it
    long debutCorrection = -1;  ///< first output sample that differs from the input
    controle::Compte tempsReel; ///< waits, locks and allocations of Nuvel's code on the audio thread
};

/** The whole track through a fresh instance at Amount 100 %, in blocks of 512. Offline, the
    blocks follow each other as fast as the host can go. In real time, the listen is played at
    real time and the rest as fast as the host can go; its first block only goes offline, so
    that the worker has set its analysis up before anything is captured (it drops what came
    earlier), as it has in a DAW that prepared the plug-in long before playing. */
Rendu rendre (Format format, bool horsLigne)
{
    Rendu r;
    auto instance = ouvrir (format, frequence, 2);
    if (instance == nullptr)
        return r;
    hote::regler (*instance, "Amount", 100.0f);

    const int n = pisteDeRendu().getNumSamples();
    r.sortie.setSize (2, n);
    SourceTampon source (pisteDeRendu());
    auto garder = [&] (long debut) {
        return [&r, debut] (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>& y, long position) {
            for (int c = 0; c < 2; ++c)
                r.sortie.copyFrom (c, (int) (debut + position), y, c, 0, y.getNumSamples());
        };
    };
    Conduite conduite;
    conduite.taille = bloc;
    instance->setNonRealtime (true);
    const auto premier = jouer (*instance, source, bloc, conduite, nullptr, garder (0));
    instance->setNonRealtime (horsLigne);
    // In real time, the listen plays at the speed of a DAW playing the track: the worker keeps
    // up with the capture on any machine that could play it at all. The rest goes at full speed.
    const long ecoute = horsLigne ? 0 : std::min<long> (n - bloc, (long) (21.0 * frequence));
    conduite.vitesse = 1.0;
    const auto paceee = jouer (*instance, source, ecoute, conduite, nullptr, garder (bloc));
    conduite.vitesse = 0;
    const auto suite = jouer (*instance, source, n - bloc - ecoute, conduite, nullptr, garder (bloc + ecoute));
    EXPECT_EQ (premier.nonFinis + paceee.nonFinis + suite.nonFinis, 0);
    EXPECT_LT (premier.premierDifferent, 0);
    r.debutCorrection = paceee.premierDifferent >= 0  ? bloc + paceee.premierDifferent
                        : suite.premierDifferent >= 0 ? bloc + ecoute + suite.premierDifferent
                                                      : -1;
    r.tempsReel = paceee.tempsReel;
    r.tempsReel.allocations += suite.tempsReel.allocations;
    r.tempsReel.liberations += suite.tempsReel.liberations;
    r.tempsReel.blocages += suite.tempsReel.blocages;

    juce::MemoryBlock etat;
    instance->getStateInformation (etat);
    if (const auto nuvel = etatNuvel (etat))
        if (const auto* appris = nuvel->getChildByName ("APPRIS"))
            r.appris = appris->toString();
    return r;
}

/** The largest difference between two renders from sample `debut` on. */
float ecartMax (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, long debut = 0)
{
    float ecart = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = (int) debut; i < a.getNumSamples(); ++i)
            ecart = std::max (ecart, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return ecart;
}

class RenduHorsLigne : public ::testing::TestWithParam<Format>
{
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, RenduHorsLigne, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (RenduHorsLigne, MemeSortieBitPourBitEtCommeEnTempsReelApresLeFondu)
{
    const auto premier = rendre (GetParam(), true);
    const auto second = rendre (GetParam(), true);
    const auto tempsReel = rendre (GetParam(), false);
    ASSERT_GE (tempsReel.debutCorrection, 0) << "no correction in the real-time render";
    ASSERT_FALSE (tempsReel.appris.isEmpty());

    const float ecartHorsLigne = ecartMax (premier.sortie, second.sortie);
    std::printf ("%s: correction from %.3f s and %.3f s offline, %.3f s in real time; largest difference "
                 "between the offline renders %g\n",
                 hote::nomFormat (GetParam()), (double) premier.debutCorrection / frequence,
                 (double) second.debutCorrection / frequence, (double) tempsReel.debutCorrection / frequence,
                 (double) ecartHorsLigne);
    EXPECT_EQ (ecartHorsLigne, 0.0f);
    EXPECT_EQ (premier.debutCorrection, second.debutCorrection);

    // Nothing of the capture lost at any speed: every render learned the very same profile.
    EXPECT_TRUE (premier.appris == tempsReel.appris) << "the first offline render learned another profile";
    EXPECT_TRUE (second.appris == tempsReel.appris) << "the second offline render learned another profile";

    // The real-time render takes the correction a few blocks later; both fade it in over 3 s.
    // From the end of the later fade on they run the same bells on the same samples; only the
    // bells' memories still hold, at the level of the last bit of a float, their different
    // paths through the fade, and that dies out within a second.
    ASSERT_GE (premier.debutCorrection, 0) << "no correction in the offline render";
    const long finFondu = std::max (premier.debutCorrection, tempsReel.debutCorrection) + (long) (3.0 * frequence) + bloc;
    EXPECT_LE (ecartMax (premier.sortie, tempsReel.sortie, finFondu), 1e-6f) << "after " << (double) finFondu / frequence << " s";
    EXPECT_EQ (ecartMax (premier.sortie, tempsReel.sortie, finFondu + (long) frequence), 0.0f)
        << "after " << (double) finFondu / frequence + 1.0 << " s";

    // In real time the audio thread never waited for the worker.
    EXPECT_EQ (tempsReel.tempsReel.total(), 0);
}
