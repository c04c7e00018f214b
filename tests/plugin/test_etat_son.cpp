// A restored project sounds the same: a processor learns a track with its own worker thread,
// its state is saved and loaded into a fresh processor, whose worker takes the profile over
// without listening again; both then give the same output for the same input.

#include "commun/AideCapture.h"
#include "commun/AideEtat.h"
#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/Attente.h"
#include "commun/Signaux.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace etat;

namespace
{
constexpr int frequence = 48000;
constexpr int tailleBloc = 480;

/** A dark, peaky stereo noise (white noise through a low-pass and a resonance), so that the
    correction is far from flat. The same seed gives the same signal. */
class Signal
{
public:
    explicit Signal (std::uint32_t graine) : alea (graine) {}

    void remplir (juce::AudioBuffer<float>& tampon)
    {
        for (int i = 0; i < tampon.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tampon.setSample (c, i, (float) sombre[c](alea.blanc()));
    }

private:
    kit::Alea alea;
    kit::BruitSombre sombre[2];
};

matcheq::Instantane vue (MatchProcessor& p)
{
    return p.lectureMoteur().copierInstantane();
}

/** Plays the signal through the processor block after block, letting the worker keep up with
    the capture (this host runs much faster than real time). Keeps the output when asked. */
void jouer (MatchProcessor& p, Signal& signal, double secondes, std::vector<float>* sortie = nullptr)
{
    juce::AudioBuffer<float> tampon (2, tailleBloc);
    juce::MidiBuffer midi;
    for (int fait = 0; fait < (int) (secondes * frequence); fait += tailleBloc)
    {
        signal.remplir (tampon);
        p.processBlock (tampon, midi);
        if (sortie != nullptr)
            for (int c = 0; c < 2; ++c)
                sortie->insert (sortie->end(), tampon.getReadPointer (c), tampon.getReadPointer (c) + tailleBloc);
        if (! aide::laisserLeTravailleurSuivre (p, frequence))
            return;
    }
}

using kit::attendre;
} // namespace

TEST (EtatSon, ProjetRestaureSonneDeMeme)
{
    // The original: learns about 20 s of sound with the free slope and Amount 130 %.
    auto original = std::make_unique<MatchProcessor>();
    regler (*original, ids::amount, 130.0f);
    regler (*original, ids::cible, 3.0f);
    regler (*original, ids::pente, -4.5f);
    original->prepareToPlay (frequence, tailleBloc);
    Signal apprentissage (7);
    jouer (*original, apprentissage, 21.0);
    ASSERT_TRUE (attendre ([&] { return vue (*original).phase == 2; })) << "the listen did not end";
    jouer (*original, apprentissage, 3.5); // the 3 s fade-in of the correction
    const auto appris = vue (*original).appris;
    ASSERT_TRUE (appris.appris);
    ASSERT_TRUE (appris.aCourbe);

    const auto etat = sauver (*original);

    // Loaded in a fresh instance, in the order hosts use: state first, then preparation.
    auto restaure = std::make_unique<MatchProcessor>();
    charger (*restaure, etat);
    restaure->prepareToPlay (frequence, tailleBloc);
    ASSERT_TRUE (attendre ([&] {
        return ! matcheq::AccesMoteur::restaurationPendante (matcheq::AccesMoteur::partage (AccesProcesseur::moteur (*restaure))) && vue (*restaure).phase == 2;
    })) << "the worker did not take the restored profile over";
    EXPECT_FALSE (restaure->lectureMoteur().enEcoute()) << "a restored profile must not be listened to again";
    for (const char* id : { ids::amount, ids::bypass, ids::famille, ids::cible, ids::pente })
        EXPECT_EQ (valeur (*restaure, id), valeur (*original, id)) << id;
    const auto repris = vue (*restaure);
    comparer (repris.appris, commeRelu (appris));
    EXPECT_EQ (repris.cloches.gains, vue (*original).cloches.gains);

    // The same input through both. The restored instance fades its correction in over 0.12 s;
    // what remains after it of the two different histories in the bells' memories dies out
    // quickly (the slowest bell, at 25 Hz, loses a factor e every 38 ms).
    std::vector<float> sortieOriginal, sortieRestaure;
    Signal a (99), b (99);
    jouer (*original, a, 2.0, &sortieOriginal);
    jouer (*restaure, b, 2.0, &sortieRestaure);
    ASSERT_EQ (sortieOriginal.size(), sortieRestaure.size());

    auto ecartApres = [&] (double secondes) {
        float ecart = 0;
        const auto debut = (size_t) (secondes * frequence) / tailleBloc * 2 * tailleBloc;
        for (size_t i = debut; i < sortieOriginal.size(); ++i)
            ecart = std::max (ecart, std::abs (sortieOriginal[i] - sortieRestaure[i]));
        return ecart;
    };
    EXPECT_GT (ecartApres (0.0), 1e-3f) << "the fade-in should show at the start";
    EXPECT_LE (ecartApres (0.15), 1e-6f);

    // And what both give is the correction, not the input passed through.
    std::vector<float> entree;
    {
        Signal c (99);
        juce::AudioBuffer<float> tampon (2, tailleBloc);
        while (entree.size() < sortieRestaure.size())
        {
            c.remplir (tampon);
            for (int k = 0; k < 2; ++k)
                entree.insert (entree.end(), tampon.getReadPointer (k), tampon.getReadPointer (k) + tailleBloc);
        }
    }
    float effet = 0, crete = 0;
    for (size_t i = sortieRestaure.size() / 2; i < sortieRestaure.size(); ++i)
    {
        effet = std::max (effet, std::abs (sortieRestaure[i] - entree[i]));
        crete = std::max (crete, std::abs (entree[i]));
    }
    EXPECT_GT (effet, 0.02f * crete);

    // A save of the restored instance, once its worker has taken the profile, gives the same state.
    EXPECT_EQ (texte (sauver (*restaure)), texte (etat));
}
