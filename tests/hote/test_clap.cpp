// Nuvel.clap in a CLAP host of our own (HoteClap.h): what a CLAP host sees of it, its sound
// beside the VST3's, its state, offline renders, the audio thread, and the threads it calls
// the host on.

#include "Batterie.h"
#include "HoteClap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>

using namespace batterie;

namespace
{
constexpr double frequence = 48000.0;

/** What a CLAP host stores in its projects for each parameter: its ID (a hash of the plug-in's
    parameter ID) and the scale its values and automation are on. Each parameter is on its own
    scale (the wrapper's CLAP_USE_JUCE_PARAMETER_RANGES ALL): changing an ID or a scale would
    change what every saved project's automation means. */
struct ParametreClap
{
    const char* nom;
    clap_id id;
    double min, max, defaut;
    bool pas; ///< marked stepped (the wrapper marks booleans only)
};
constexpr ParametreClap parametres[] = {
    { "Amount", 0xabba5058u, 0.0, 200.0, 50.0, false },
    { "Bypass", 0xae186ce8u, 0.0, 1.0, 0.0, true },
    { "Famille", 0xbf730feeu, 0.0, 13.0, 0.0, false },
    { "Cible", 0x05a44f35u, 0.0, 3.0, 0.0, false },
    { "Pente", 0x0659dd4au, -9.0, 3.0, -3.0, false },
};

clap_id idDe (const char* nom)
{
    for (const auto& p : parametres)
        if (std::strcmp (p.nom, nom) == 0)
            return p.id;
    ADD_FAILURE() << "no parameter " << nom;
    return 0;
}

std::vector<std::uint8_t> fichier (const char* nom)
{
    juce::MemoryBlock bloc;
    EXPECT_TRUE (juce::File (NUVEL_SOURCES).getChildFile ("tests/donnees").getChildFile (nom).loadFileAsData (bloc)) << nom;
    const auto* d = static_cast<const std::uint8_t*> (bloc.getData());
    return { d, d + bloc.getSize() };
}

/** Runs `f` on a thread of its own, the host's audio thread, and waits for it. */
void surLeFilAudio (hoteclap::Instance& instance, const std::function<void()>& f)
{
    std::thread fil ([&] {
        instance.filAudio (std::this_thread::get_id());
        f();
    });
    fil.join();
}

/** The blocks of a render (sizes from 1 to 4096) and the parameter changes at their starts:
    Amount 100 % from the start, then, once the correction is in force, brown noise as the
    target, the free slope at −4.5 and Amount 150 %; the Bypass parameter on from 40 s to 42 s. */
struct Bloc
{
    int debut, taille;
    std::vector<hoteclap::Changement> changements;
};

std::vector<Bloc> blocs()
{
    std::vector<Bloc> b;
    std::mt19937 alea (99);
    std::uniform_int_distribution<int> loi (1, tailleMax);
    const int n = pisteDeRendu().getNumSamples();
    const std::pair<double, hoteclap::Changement> prevus[] = {
        { 0.0, { 0, idDe ("Amount"), 100.0 } },
        { 30.0, { 0, idDe ("Cible"), 2.0 } },
        { 34.0, { 0, idDe ("Cible"), 3.0 } },
        { 34.0, { 0, idDe ("Pente"), -4.5 } },
        { 38.0, { 0, idDe ("Amount"), 150.0 } },
        { 40.0, { 0, idDe ("Bypass"), 1.0 } },
        { 42.0, { 0, idDe ("Bypass"), 0.0 } },
    };
    size_t suivant = 0;
    for (int debut = 0; debut < n;)
    {
        Bloc bloc { debut, std::min (debut == 0 ? 1 : (b.size() == 1 ? tailleMax : loi (alea)), n - debut), {} };
        while (suivant < std::size (prevus) && prevus[suivant].first * frequence <= debut)
            bloc.changements.push_back (prevus[suivant++].second);
        debut += bloc.taille;
        b.push_back (std::move (bloc));
    }
    return b;
}

struct Rendu
{
    juce::AudioBuffer<float> sortie;
    std::unique_ptr<juce::XmlElement> etat; ///< the plug-in's saved state at the end
    std::vector<std::uint8_t> octets;       ///< the same, as the CLAP plug-in saved it
    std::vector<std::string> malPlaces;
};

/** The track through a fresh Nuvel.clap, offline. */
Rendu rendreClap()
{
    Rendu r;
    hoteclap::Instance instance;
    if (! instance.valide() || ! instance.activer (frequence, tailleMax))
    {
        ADD_FAILURE() << "no CLAP instance";
        return r;
    }
    EXPECT_TRUE (instance.rendreHorsLigne (true));
    r.sortie = pisteDeRendu();
    const auto b = blocs();
    surLeFilAudio (instance, [&] {
        EXPECT_TRUE (instance.demarrer());
        for (const auto& bloc : b)
            EXPECT_TRUE (instance.traiter (r.sortie.getWritePointer (0, bloc.debut), r.sortie.getWritePointer (1, bloc.debut),
                                           (std::uint32_t) bloc.taille, bloc.changements));
        instance.arreter();
    });
    r.octets = instance.sauver();
    r.etat = juce::AudioProcessor::getXmlFromBinary (r.octets.data(), (int) r.octets.size());
    r.malPlaces = instance.appelsMalPlaces();
    return r;
}

/** The same through the VST3, hosted by JUCE, offline, with the same blocks and changes. */
Rendu rendreVst3()
{
    Rendu r;
    auto instance = hote::charger (hote::Format::vst3, frequence, tailleMax);
    if (instance == nullptr)
        return r;
    instance->setNonRealtime (true);
    r.sortie = pisteDeRendu();
    juce::MidiBuffer midi;
    for (const auto& bloc : blocs())
    {
        for (const auto& c : bloc.changements)
            for (const auto& p : parametres)
                if (p.id == c.id)
                    hote::regler (*instance, p.nom, (float) c.valeur);
        juce::AudioBuffer<float> morceau (r.sortie.getArrayOfWritePointers(), 2, bloc.debut, bloc.taille);
        instance->processBlock (morceau, midi);
    }
    r.etat = etatNuvel (etat (*instance));
    return r;
}

float ecartMax (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float ecart = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ecart = std::max (ecart, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return ecart;
}

void sansAppelMalPlace (const hoteclap::Instance& instance)
{
    for (const auto& appel : instance.appelsMalPlaces())
        ADD_FAILURE() << "called on the wrong thread: " << appel;
}
} // namespace

TEST (Clap, DescripteurPortsEtParametres)
{
    const auto* d = hoteclap::descripteur();
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "audio.bramlet.nuvel");
    EXPECT_STREQ (d->name, "Nuvel");
    EXPECT_STREQ (d->vendor, "Bramlet");
    EXPECT_STREQ (d->version, NUVEL_VERSION);
    EXPECT_STREQ (d->url, "https://bramlet.audio");
    std::string caracteristiques;
    for (const char* const* f = d->features; *f != nullptr; ++f)
        caracteristiques += std::string (caracteristiques.empty() ? "" : " ") + *f;
    EXPECT_EQ (caracteristiques, "audio-effect equalizer mono stereo");

    hoteclap::Instance instance;
    ASSERT_TRUE (instance.valide());
    const auto* ports = instance.extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (bool entree : { true, false })
    {
        ASSERT_EQ (ports->count (instance.plugin(), entree), 1u);
        clap_audio_port_info_t port {};
        ASSERT_TRUE (ports->get (instance.plugin(), 0, entree, &port));
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (port.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    }
    if (const auto* notes = instance.extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS))
    {
        EXPECT_EQ (notes->count (instance.plugin(), true) + notes->count (instance.plugin(), false), 0u);
    }

    // The parameters in the host's order, with their IDs, scales and flags.
    const auto* p = instance.extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_NE (p, nullptr);
    ASSERT_EQ (p->count (instance.plugin()), std::size (parametres));
    for (std::uint32_t i = 0; i < std::size (parametres); ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (p->get_info (instance.plugin(), i, &info));
        const auto& attendu = parametres[i];
        EXPECT_STREQ (info.name, attendu.nom);
        EXPECT_EQ (info.id, attendu.id) << attendu.nom;
        EXPECT_EQ (info.min_value, attendu.min) << attendu.nom;
        EXPECT_EQ (info.max_value, attendu.max) << attendu.nom;
        EXPECT_EQ (info.default_value, attendu.defaut) << attendu.nom;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, attendu.pas) << attendu.nom;
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << attendu.nom;
        EXPECT_EQ (info.flags & CLAP_PARAM_IS_BYPASS, 0u) << attendu.nom;
        EXPECT_EQ (instance.valeur (info.id), attendu.defaut) << attendu.nom;
    }

    // The texts a host shows, on each parameter's scale, and the values of typed texts.
    const struct
    {
        const char* nom;
        double valeur;
        const char* texte;
    } textes[] = {
        { "Amount", 50.0, "50 %" },
        { "Amount", 13.5, "14 %" },
        { "Bypass", 1.0, "On" },
        { "Famille", 0.0, "Auto" },
        { "Famille", 5.0, "Basse / 808" },
        { "Famille", 13.0, "Mix / bus complet" },
        { "Cible", 0.0, "Bruit rose" },
        { "Cible", 3.0, "Pente libre" },
        { "Pente", -3.0, "-3,0 dB/oct" },
        { "Pente", 1.5, "1,5 dB/oct" },
    };
    for (const auto& t : textes)
        EXPECT_EQ (instance.texte (idDe (t.nom), t.valeur), t.texte) << t.nom << " " << t.valeur;
    EXPECT_DOUBLE_EQ (instance.depuisTexte (idDe ("Amount"), "75 %"), 75.0);
    EXPECT_DOUBLE_EQ (instance.depuisTexte (idDe ("Famille"), "Voix"), 6.0);
    EXPECT_DOUBLE_EQ (instance.depuisTexte (idDe ("Cible"), "Bruit brun"), 2.0);

    // Set outside processing (a host's flush), read back on the same scale.
    instance.vider ({ { 0, idDe ("Famille"), 6.0 }, { 0, idDe ("Pente"), -4.5 } });
    EXPECT_EQ (instance.valeur (idDe ("Famille")), 6.0);
    EXPECT_EQ (instance.valeur (idDe ("Pente")), -4.5);

    // No latency, asked once the plug-in knows its sample rate.
    ASSERT_TRUE (instance.activer (frequence, tailleMax));
    const auto* latence = instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latence, nullptr);
    EXPECT_EQ (latence->get (instance.plugin()), 0u);
    sansAppelMalPlace (instance);
}

TEST (Clap, ActivationsAPlusieursFrequencesEtTaillesDeBloc)
{
    hoteclap::Instance instance;
    ASSERT_TRUE (instance.valide());
    std::mt19937 alea (7);
    std::uniform_int_distribution<int> loi (1, tailleMax);
    for (const double f : frequences)
    {
        ASSERT_TRUE (instance.activer (f, tailleMax)) << f;
        // Nothing learned yet: every sample passes untouched, whatever the block sizes and the
        // parameter changes, from a single frame to the largest block.
        juce::AudioBuffer<float> entree (2, (int) (0.4 * f));
        Bruit bruit (f, true, (std::uint32_t) f);
        remplir (entree, entree.getNumSamples(), bruit);
        auto sortie = entree;
        surLeFilAudio (instance, [&] {
            ASSERT_TRUE (instance.demarrer());
            int k = 0;
            for (int debut = 0; debut < sortie.getNumSamples(); ++k)
            {
                const int voulu = k == 0 ? 1 : k == 1 ? tailleMax
                                                      : loi (alea);
                const int n = std::min (voulu, sortie.getNumSamples() - debut);
                std::vector<hoteclap::Changement> changements;
                if (k % 3 == 0)
                    changements.push_back ({ (std::uint32_t) (n / 2), idDe ("Amount"), (double) (k % 200) });
                if (k % 5 == 0)
                    changements.push_back ({ 0, idDe ("Famille"), (double) (k % 14) });
                ASSERT_TRUE (instance.traiter (sortie.getWritePointer (0, debut), sortie.getWritePointer (1, debut), (std::uint32_t) n, changements));
                debut += n;
            }
            instance.arreter();
        });
        instance.desactiver();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < entree.getNumSamples(); ++i)
                ASSERT_EQ (sortie.getSample (c, i), entree.getSample (c, i)) << f << " Hz, sample " << i;
    }
    // The wrapper asks the host which thread calls it, and calls the host on the right ones.
    EXPECT_EQ (instance.extensionsDemandees().count (CLAP_EXT_THREAD_CHECK), 1u);
    sansAppelMalPlace (instance);
}

// Offline renders through the CLAP and the VST3, with the same blocks and parameter changes:
// the same learned profile, the same samples; and two CLAP renders the same bit for bit.
TEST (Clap, HorsLigneCommeLeVst3EtBitPourBit)
{
    const auto premier = rendreClap();
    const auto second = rendreClap();
    const auto vst3 = rendreVst3();
    ASSERT_NE (premier.etat, nullptr);
    ASSERT_NE (second.etat, nullptr);
    ASSERT_NE (vst3.etat, nullptr);

    const float ecartClap = ecartMax (premier.sortie, second.sortie);
    const float ecartVst3 = ecartMax (premier.sortie, vst3.sortie);
    std::printf ("CLAP offline renders: largest difference %g; CLAP against VST3: largest difference %g\n",
                 (double) ecartClap, (double) ecartVst3);
    EXPECT_EQ (ecartClap, 0.0f);
    EXPECT_LE (ecartVst3, 1e-6f);
    EXPECT_GT (ecartMax (premier.sortie, pisteDeRendu()), 0.01f) << "no correction in force";
    // The Bypass parameter: after its 30 ms glide (from the first block at or after 40 s, at
    // most 4096 samples later), the untouched track.
    for (int c = 0; c < 2; ++c)
        for (int i = (int) (40.2 * frequence); i < (int) (42.0 * frequence); ++i)
            ASSERT_EQ (premier.sortie.getSample (c, i), pisteDeRendu().getSample (c, i)) << "bypassed, sample " << i;

    // The same state: parameters and learned profile.
    EXPECT_EQ (premier.etat->toString(), vst3.etat->toString());
    EXPECT_TRUE (premier.octets == second.octets);
    const auto* appris = premier.etat->getChildByName ("APPRIS");
    ASSERT_NE (appris, nullptr);
    EXPECT_EQ (appris->getStringAttribute ("appris"), "1");
    for (const auto& appel : premier.malPlaces)
        ADD_FAILURE() << "called on the wrong thread: " << appel;

    // Saved, loaded into a fresh instance, saved again: the same bytes.
    hoteclap::Instance fraiche;
    ASSERT_TRUE (fraiche.valide());
    EXPECT_TRUE (fraiche.charger (premier.octets));
    EXPECT_TRUE (fraiche.sauver() == premier.octets);
    EXPECT_EQ (fraiche.valeur (idDe ("Amount")), 150.0);
    EXPECT_EQ (fraiche.valeur (idDe ("Pente")), -4.5);
}

TEST (Clap, EtatsDeReferenceEtEtatsAbimes)
{
    const auto vide = fichier ("etat_vide.bin"), appris = fichier ("etat_appris.bin");
    ASSERT_GT (appris.size(), 16u);
    for (const auto* reference : { &vide, &appris })
    {
        hoteclap::Instance instance;
        ASSERT_TRUE (instance.valide());
        EXPECT_TRUE (instance.charger (*reference));
        EXPECT_TRUE (instance.sauver() == *reference) << "the state saved after loading a reference differs from it";
    }

    // Damaged bytes are refused: the instance keeps its state, parameters and profile. (The
    // wrapper tells the host that every non-empty load succeeded: what counts is the instance.)
    auto avec = [&] (const std::function<void (std::vector<std::uint8_t>&)>& abimer) {
        auto v = appris;
        abimer (v);
        return v;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> abimes[] = {
        { "empty", {} },
        { "four bytes", avec ([] (auto& v) { v.resize (4); }) },
        { "header only", avec ([] (auto& v) { v.resize (8); }) },
        { "cut in the middle", avec ([] (auto& v) { v.resize (v.size() / 2); }) },
        { "wrong magic number", avec ([] (auto& v) { v[0] ^= 0x5a; }) },
        { "zero length", avec ([] (auto& v) { std::fill (v.begin() + 4, v.begin() + 8, 0); }) },
        { "other root", avec ([] (auto& v) {
              const std::string texte (v.begin(), v.end());
              const auto ou = texte.find ("<NUVEL");
              std::memcpy (v.data() + ou + 1, "AUTRE", 5);
          }) },
        { "not XML", avec ([] (auto& v) { std::fill (v.begin() + 8, v.end() - 1, (std::uint8_t) '#'); }) },
    };
    hoteclap::Instance instance;
    ASSERT_TRUE (instance.valide());
    instance.charger (appris);
    const auto avant = instance.sauver();
    ASSERT_TRUE (avant == appris);
    std::vector<double> valeurs;
    for (const auto& p : parametres)
        valeurs.push_back (instance.valeur (p.id));
    for (const auto& [nom, octets] : abimes)
    {
        instance.charger (octets);
        EXPECT_TRUE (instance.sauver() == avant) << nom;
        for (size_t i = 0; i < std::size (parametres); ++i)
            EXPECT_EQ (instance.valeur (parametres[i].id), valeurs[i]) << nom << ", " << parametres[i].nom;
    }
    sansAppelMalPlace (instance);
}

// A correction in force, sound at the pace of a sound card with every parameter automated
// through CLAP events: Nuvel's code never locks, waits or allocates on the audio thread. The
// wrapper turns each event into a parameter change that notifies JUCE's listeners under their
// lock, as the VST3 wrapper does for each change: those calls are the wrapper's, counted apart.
TEST (Clap, FilAudioSansVerrouAttenteNiAllocationDeNuvel)
{
    if (! controle::actif())
        GTEST_SKIP() << "allocation and locking functions not replaced in this build";
    hoteclap::Instance instance;
    ASSERT_TRUE (instance.valide());
    ASSERT_TRUE (instance.activer (frequence, tailleMax));
    instance.charger (fichier ("etat_appris.bin"));
    tempsreel::preparer();

    std::mt19937 alea (3);
    std::uniform_int_distribution<int> loi (1, tailleMax);
    Bruit bruit (frequence, true, 5);
    juce::AudioBuffer<float> entree (2, tailleMax), sortie (2, tailleMax);
    controle::Compte total;
    long corriges = 0, blocsJoues = 0;
    long horsNuvel = 0;
    surLeFilAudio (instance, [&] {
        const long avantHorsNuvel = tempsreel::horsNuvel();
        ASSERT_TRUE (instance.demarrer());
        const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        // Until the restored correction plays, then four seconds more.
        for (long echantillons = 0, apres = 0; apres < (long) (4.0 * frequence) && std::chrono::steady_clock::now() < fin; ++blocsJoues)
        {
            const int n = loi (alea);
            entree.setSize (2, n, false, false, true);
            remplir (entree, n, bruit);
            sortie.makeCopyOf (entree, true);
            // The reference state has the bypass on: the host switches it off first.
            std::vector<hoteclap::Changement> changements;
            if (blocsJoues == 0)
                changements.push_back ({ 0, idDe ("Bypass"), 0.0 });
            const auto& p = parametres[(size_t) blocsJoues % std::size (parametres)];
            if (blocsJoues % 2 == 0 && std::strcmp (p.nom, "Bypass") != 0)
                changements.push_back ({ (std::uint32_t) (n - 1), p.id, p.min + (p.max - p.min) * (double) (alea() % 100) / 99.0 });
            tempsreel::armer();
            instance.traiter (sortie.getWritePointer (0), sortie.getWritePointer (1), (std::uint32_t) n, changements);
            const auto c = tempsreel::desarmer();
            total.allocations += c.allocations;
            total.liberations += c.liberations;
            total.blocages += c.blocages;
            bool corrige = false;
            for (int i = 0; i < n && ! corrige; ++i)
                corrige = sortie.getSample (0, i) != entree.getSample (0, i);
            corriges += corrige ? 1 : 0;
            echantillons += n;
            if (corriges > 0)
                apres += n;
            std::this_thread::sleep_for (std::chrono::microseconds ((long) (1e6 * n / frequence)));
        }
        horsNuvel = tempsreel::horsNuvel() - avantHorsNuvel;
        instance.arreter();
    });
    std::printf ("CLAP: %ld blocks, %ld corrected; %ld calls of the CLAP wrapper on the audio thread (not Nuvel's)\n",
                 blocsJoues, corriges, horsNuvel);
    EXPECT_GT (corriges, 10) << "the restored correction hardly played";
    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.liberations, 0);
    EXPECT_EQ (total.blocages, 0);
    sansAppelMalPlace (instance);
}
