// The whole road of a listen through the real processor, with its worker thread running on
// its own: play a track, let the plug-in learn it, recognise it, design a correction and fade
// it in, then check that the output moved toward the target slope at the same loudness.

#include "commun/AideCapture.h"
#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "commun/Signaux.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int frequence = 48000;
constexpr int tailleBloc = 512;

/** Pink noise with a strong resonance (+12 dB around 1 kHz), independent in each channel:
    a track whose fine shape stands far from the pink target. */
class Bruit
{
public:
    float operator() (int canal) noexcept { return (float) canaux[canal](); }

private:
    /** One seed; the second channel's generator steps by one more, so the two differ. */
    static kit::BruitRose canal (std::uint32_t decalage)
    {
        return { kit::Alea (2024u, decalage), kit::Resonance (frequence, 1000.0, 12.0) };
    }
    kit::BruitRose canaux[2] = { canal (0), canal (1) };
};

struct Enregistrement
{
    std::vector<float> entreeG, entreeD, sortieG, sortieD;
};

matcheq::Instantane instantane (MatchProcessor& p)
{
    return p.lectureMoteur().copierInstantane();
}

/** Plays `secondes` of noise through the processor as a host would, block after block. The
    host here is much faster than real time, so it lets the worker keep up with the capture
    (a real host plays at the pace of the sound card). Records when asked. */
void jouer (MatchProcessor& p, Bruit& bruit, double secondes, Enregistrement* enregistrement = nullptr)
{
    juce::AudioBuffer<float> tampon (2, tailleBloc);
    juce::MidiBuffer midi;
    for (int fait = 0; fait < (int) (secondes * frequence); fait += tailleBloc)
    {
        for (int j = 0; j < tailleBloc; ++j)
        {
            tampon.setSample (0, j, bruit (0));
            tampon.setSample (1, j, bruit (1));
        }
        if (enregistrement != nullptr)
        {
            enregistrement->entreeG.insert (enregistrement->entreeG.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + tailleBloc);
            enregistrement->entreeD.insert (enregistrement->entreeD.end(), tampon.getReadPointer (1), tampon.getReadPointer (1) + tailleBloc);
        }
        p.processBlock (tampon, midi);
        if (enregistrement != nullptr)
        {
            enregistrement->sortieG.insert (enregistrement->sortieG.end(), tampon.getReadPointer (0), tampon.getReadPointer (0) + tailleBloc);
            enregistrement->sortieD.insert (enregistrement->sortieD.end(), tampon.getReadPointer (1), tampon.getReadPointer (1) + tailleBloc);
        }

        if (! aide::laisserLeTravailleurSuivre (p, frequence))
            return;
    }
}

/** Average spectrum on the engine's grid (dB), measured by an engine of its own. */
matcheq::Spectre analyser (const std::vector<float>& gauche, const std::vector<float>& droite)
{
    matcheq::Analyse analyseur;
    analyseur.preparer (frequence);
    analyseur.reinitialiser();
    for (size_t n = 0; n < gauche.size(); ++n)
        analyseur.capterTrame (gauche[n], droite[n]);

    double sommes[matcheq::nbPoints] {}, nombre = 0;
    for (const auto& cellule : analyseur.cellules())
    {
        nombre += cellule.nombre;
        for (int i = 0; i < matcheq::nbPoints; ++i)
            sommes[i] += cellule.bandes[i];
    }
    matcheq::Spectre spectre;
    for (int i = 0; i < matcheq::nbPoints; ++i)
        spectre[(size_t) i] = sommes[i] > 0 && nombre > 0 ? (float) (10 * std::log10 (sommes[i] / nombre)) : matcheq::niveauVide;
    return spectre;
}

/** Integrated loudness (LUFS) of a stereo signal, by the BS.1770 meter of libebur128. */
double sonie (const std::vector<float>& gauche, const std::vector<float>& droite)
{
    std::vector<float> entrelace;
    entrelace.reserve (gauche.size() * 2);
    for (size_t n = 0; n < gauche.size(); ++n)
    {
        entrelace.push_back (gauche[n]);
        entrelace.push_back (droite[n]);
    }
    ebur128_state* etat = ebur128_init (2, frequence, EBUR128_MODE_I);
    ebur128_add_frames_float (etat, entrelace.data(), gauche.size());
    double lufs = 0;
    ebur128_loudness_global (etat, &lufs);
    ebur128_destroy (&etat);
    return lufs;
}

/** Deviation of a measured spectrum from the design's target slope in the instrument's core,
    level offset removed, as the editor reports it. */
float ecartALaCible (matcheq::Courbe courbe, const matcheq::Spectre& spectre)
{
    courbe.lisse = matcheq::lisserTiers (spectre);
    const matcheq::Spectre zero {};
    float ecart = 0, detail = 0;
    matcheq::ecarts (courbe, zero, ecart, detail);
    return ecart;
}
} // namespace

TEST (BoutEnBout, ApprendReconnaitEtCorrigeALaMemeSonie)
{
    auto p = std::make_unique<MatchProcessor>();
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = "Mix bus";
    p->updateTrackProperties (proprietes);
    p->prepareToPlay (frequence, tailleBloc);
    p->parametre ("amount").setValueNotifyingHost (0.5f); // 100 %

    // Nothing is changed before the listen ends.
    Bruit bruit;
    Enregistrement avant;
    jouer (*p, bruit, 2.0, &avant);
    EXPECT_EQ (avant.entreeG, avant.sortieG);
    EXPECT_EQ (avant.entreeD, avant.sortieD);

    // About 20 s of sound end the listen; wait for the worker to finish it.
    jouer (*p, bruit, 20.0);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (instantane (*p).phase != 2 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    const auto vue = instantane (*p);
    ASSERT_EQ (vue.phase, 2);
    EXPECT_FALSE (p->lectureMoteur().enEcoute());
    EXPECT_TRUE (vue.appris.appris);
    EXPECT_GE (vue.appris.secondes, 20.0);
    EXPECT_EQ (vue.appris.nom, "Mix bus");
    EXPECT_EQ (vue.appris.reconnue, 13);
    EXPECT_EQ (vue.appris.source, 1);
    EXPECT_TRUE (vue.appris.aCourbe);
    ASSERT_TRUE (vue.courbe.valide);
    EXPECT_GT (matcheq::AccesMoteur::transmission (AccesProcesseur::moteur (*p)).derniereGeneration(), 0);

    // Let the 3 s fade run its course, then record the corrected sound.
    jouer (*p, bruit, 3.5);
    EXPECT_NEAR (p->lectureMoteur().fondu(), 1.0f, 1e-6f);
    Enregistrement apres;
    jouer (*p, bruit, 8.0, &apres);

    const float ecartEntree = ecartALaCible (vue.courbe, analyser (apres.entreeG, apres.entreeD));
    const float ecartSortie = ecartALaCible (vue.courbe, analyser (apres.sortieG, apres.sortieD));
    EXPECT_NEAR (ecartEntree, vue.courbe.ecartAvant, 0.3f);
    EXPECT_LT (ecartSortie, 0.6f * ecartEntree) << ecartEntree << " dB before, " << ecartSortie << " dB after";

    EXPECT_NEAR (sonie (apres.sortieG, apres.sortieD), sonie (apres.entreeG, apres.entreeD), 0.5);
}
