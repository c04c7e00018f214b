// libFuzzer target: arbitrary bytes handed to setStateInformation of a live processor, as a
// host does with the state block it finds in a project file.
//
// Beyond "no crash, no hang, no leak" (the sanitizers' part), each input checks that
//  - a block the unwrapping refuses changes nothing (parameters and profile saved the same);
//  - after any load, the parameters are finite and within their ranges, and the restored
//    profile holds only finite values within the ranges the reader clamps to;
//  - a save right after the load, loaded into a second processor, gives the same parameter
//    values and, saved again, the same profile (nothing is lost or altered by one more trip);
//  - the restored profile, taken over by an engine and designed, gives finite audio.

#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "commun/AccesMoteur.h"
#include "commun/Signaux.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
void echec (const char* quoi)
{
    std::fprintf (stderr, "fuzz_etat: %s\n", quoi);
    std::abort();
}

void exiger (bool condition, const char* quoi)
{
    if (! condition)
        echec (quoi);
}

juce::MemoryBlock sauver (MatchProcessor& p)
{
    juce::MemoryBlock bloc;
    p.getStateInformation (bloc);
    return bloc;
}

/** The APPRIS element of a saved state, as text. */
std::string elementAppris (const juce::MemoryBlock& bloc)
{
    const std::string texte (static_cast<const char*> (bloc.getData()), bloc.getSize());
    const auto debut = texte.rfind ("<APPRIS");
    return debut == std::string::npos ? std::string() : texte.substr (debut);
}

bool dans (double v, double lo, double hi)
{
    return std::isfinite (v) && v >= lo && v <= hi;
}

bool tableauDans (const matcheq::Spectre& s, float lo, float hi)
{
    for (float v : s)
        if (! dans (v, lo, hi))
            return false;
    return true;
}

void verifierParametres (MatchProcessor& p)
{
    for (const auto& b : matcheq::bornes::table)
        exiger (dans (p.valeurBrute (b.id), b.min, b.max), "parameter out of range or not finite");
}

/** A restored reference: a spectrum within the reader's bounds, a name the editor can show,
    seconds within their bounds. */
void verifierReference (const matcheq::Reference& r)
{
    if (! r.presente)
        return;
    exiger (tableauDans (r.spectre, -200, 40), "reference spectre out of bounds");
    exiger (! r.nom.empty() && juce::String::fromUTF8 (r.nom.c_str()).length() <= 256, "reference name empty or too long");
    exiger (dans (r.secondes, 0, 1e6), "reference seconds out of bounds");
}

void verifierProfil (const matcheq::Appris& a)
{
    verifierReference (a.reference);
    if (! a.appris)
    {
        exiger (a.reconnue == matcheq::familles::incertain && a.pente == matcheq::bornes::pente.defaut && ! a.aBruit && ! a.aCourbe && a.nom.empty(), "profile not default");
        return;
    }
    exiger (tableauDans (a.spectre, -200, 40), "spectre out of bounds");
    exiger (tableauDans (a.bruit, -200, 40), "bruit out of bounds");
    if (! a.aBruit)
        exiger (tableauDans (a.bruit, -200, -200), "bruit not empty without aBruit");
    exiger (tableauDans (a.correction, a.aCourbe ? -9.0f : 0.0f, a.aCourbe ? 6.0f : 0.0f), "correction out of bounds");
    exiger (dans (a.grave, 0, 1) && dans (a.medium, 0, 1) && dans (a.aigu, 0, 1), "shares out of bounds");
    exiger (dans (a.coups, -10, 60) && dans (a.attaques, 0, 1000) && dans (a.largeur, 0, 100), "features out of bounds");
    exiger (dans (a.centroide, 0, 30000) && dans (a.secondes, 0, 1e6) && dans (a.confiance, 0, 1), "numbers out of bounds");
    exiger (a.reconnue >= matcheq::familles::premiereReconnue && a.reconnue <= matcheq::familles::incertain
                && a.source >= 0 && a.source <= 3,
            "recognition out of bounds");
    namespace bornes = matcheq::bornes;
    exiger (dans (a.famille, bornes::famille.min, bornes::famille.max) && dans (a.cible, bornes::cible.min, bornes::cible.max)
                && dans (a.pente, bornes::pente.min, bornes::pente.max),
            "choices out of bounds");
}

/** The engine side of a restore, run on this thread: an engine without its own worker thread
    takes the profile over, designs it, and processes a block of noise at Amount 200 %. */
void verifierSon (const matcheq::Appris& a)
{
    static auto moteur = [] {
        auto m = matcheq::AccesMoteur::nouveauSansTravailleur();
        m->preparer (48000.0);
        return m;
    }();
    moteur->restaurer (a);
    matcheq::AccesMoteur::travailleur (*moteur).travailler();

    constexpr int n = 512;
    static std::vector<float> gauche (n), droite (n);
    kit::Alea alea;
    for (int i = 0; i < n; ++i)
        gauche[(size_t) i] = droite[(size_t) i] = (float) alea.blanc32();
    float* canaux[] = { gauche.data(), droite.data() };
    moteur->traiter (canaux, 2, n, 2.0f, false);
    for (int i = 0; i < n; ++i)
        exiger (std::isfinite (gauche[(size_t) i]) && std::isfinite (droite[(size_t) i]), "restored profile gives audio that is not finite");
}

MatchProcessor* processeur = nullptr;
MatchProcessor* second = nullptr;
juce::MemoryBlock* neutre = nullptr; // the state of a fresh instance
juce::ScopedJuceInitialiser_GUI* initialiseur = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed, like the processors: the framework's shutdown at exit would run after
    // some of its own statics are gone.
    initialiseur = new juce::ScopedJuceInitialiser_GUI();
    // Never prepared: their workers stay idle, so every restored profile waits where the
    // checks can read it. They live for the whole run, as a plug-in does in a host.
    processeur = new MatchProcessor();
    second = new MatchProcessor();
    neutre = new juce::MemoryBlock (sauver (*second));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t taille)
{
    if (taille > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    auto& p = *processeur;
    const auto avant = sauver (p);

    p.setStateInformation (data, (int) taille);

    const auto apres = sauver (p);
    const bool refuseAuDeballage = taille <= 8 || std::memcmp (data, "VC2!", 4) != 0
                                   || (int) juce::ByteOrder::littleEndianInt (data + 4) <= 0;
    if (refuseAuDeballage)
        exiger (apres == avant, "a refused block changed the state");
    verifierParametres (p);

    const matcheq::Appris restaure = p.lectureMoteur().profilEnVigueur();
    verifierProfil (restaure);

    if (apres != avant)
    {
        // From a fresh instance's state, so that every input meets the same second processor.
        second->setStateInformation (neutre->getData(), (int) neutre->getSize());
        second->setStateInformation (apres.getData(), (int) apres.getSize());
        for (const auto& b : matcheq::bornes::table)
            exiger (second->valeurBrute (b.id) == p.valeurBrute (b.id),
                    "a parameter did not survive one more save and load");
        // The PARAM texts are the framework's, which rewrites a value only when the parameter
        // changes; the profile is ours, and must come out the same.
        exiger (elementAppris (sauver (*second)) == elementAppris (apres), "the profile did not survive one more save and load");
        verifierSon (restaure);
    }
    return 0;
}
