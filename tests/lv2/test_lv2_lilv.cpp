// The built LV2 bundle driven through lilv, the library Linux hosts (Ardour, Carla, jalv) load
// LV2 plug-ins with, as such a host drives it: every port connected, the "enabled" port at 1,
// parameters set by their URIs with patch:Set messages on the atom input, and whatever the
// plug-in writes on its atom output read back after each run. No framework on the host side:
// what the test sees is what the plug-in's binary and its Turtle offer a host.

#include "commun/Signaux.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr double frequence = 48000.0;
constexpr int bloc = 256;
constexpr std::size_t tailleAtomes = 16384;

/** The host's URID map: one number per URI, for every thread of the plug-in. */
class Urids
{
public:
    LV2_URID numero (const char* uri)
    {
        const std::lock_guard<std::mutex> garde (verrou);
        auto [ici, nouveau] = numeros.emplace (uri, (LV2_URID) 0);
        if (nouveau)
        {
            ici->second = (LV2_URID) uris.size() + 1;
            uris.push_back (ici->first);
        }
        return ici->second;
    }

    const char* uri (LV2_URID n)
    {
        const std::lock_guard<std::mutex> garde (verrou);
        return n >= 1 && n <= uris.size() ? uris[n - 1].c_str() : nullptr;
    }

    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* u) { return static_cast<Urids*> (h)->numero (u); } };
    LV2_URID_Unmap unmap { this, [] (LV2_URID_Unmap_Handle h, LV2_URID n) { return static_cast<Urids*> (h)->uri (n); } };

private:
    std::mutex verrou;
    std::map<std::string, LV2_URID> numeros;
    std::vector<std::string> uris;
};

/** A message the plug-in wrote on its atom output during a run. */
struct Message
{
    std::string type;
    std::string propriete; ///< for patch:Set, the parameter's URI
};

/** One instance of the plug-in in a minimal lilv host, stereo, at 48 kHz in blocks of 256. */
class HoteLilv
{
public:
    HoteLilv()
    {
        monde = lilv_world_new();
        lilv_world_load_specifications (monde);
        LilvNode* dossier = lilv_new_file_uri (monde, nullptr, (std::string (NUVEL_LV2) + "/").c_str());
        lilv_world_load_bundle (monde, dossier);
        lilv_node_free (dossier);

        LilvNode* uri = lilv_new_uri (monde, NUVEL_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (monde), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        const int32_t maxBloc = bloc, minBloc = 1, tailleSequence = (int32_t) tailleAtomes;
        const float taux = (float) frequence;
        const auto option = [&] (const char* cle, const char* type, uint32_t taille, const void* valeur) {
            return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.numero (cle), taille, urids.numero (type), valeur };
        };
        options = {
            option (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, sizeof (int32_t), &maxBloc),
            option (LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, sizeof (int32_t), &minBloc),
            option (LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, sizeof (int32_t), &maxBloc),
            option (LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, sizeof (int32_t), &tailleSequence),
            option (LV2_PARAMETERS__sampleRate, LV2_ATOM__Float, sizeof (float), &taux),
            LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        fonctions[0] = { LV2_URID__map, &urids.map };
        fonctions[1] = { LV2_URID__unmap, &urids.unmap };
        fonctions[2] = { LV2_OPTIONS__options, options.data() };
        fonctions[3] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        for (int i = 0; i < 4; ++i)
            listeFonctions[i] = &fonctions[i];
        listeFonctions[4] = nullptr;

        instance = lilv_plugin_instantiate (plugin, frequence, listeFonctions);
        if (instance == nullptr)
            return;
        brancher();
        lilv_instance_activate (instance);
        lv2_atom_forge_init (&forge, &urids.map);
    }

    ~HoteLilv()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (monde);
    }

    HoteLilv (const HoteLilv&) = delete;
    HoteLilv& operator= (const HoteLilv&) = delete;

    bool pret() const { return instance != nullptr && entree.size() == 2 && sortie.size() == 2 && atomeEntree != nullptr; }

    /** Sends patch:Set of the parameter `id` ("bypass", "amount"…) at the next run. */
    void envoyer (const char* id, float valeur) { envois.push_back ({ std::string (NUVEL_LV2_URI) + ":" + id, valeur }); }

    float enabled = 1.0f;
    float freeWheeling = 0.0f;

    /** What a stretch of playing gave: samples that differ from the input, samples in all,
        and every message the plug-in wrote. */
    struct Releve
    {
        long ecarts = 0;
        long echantillons = 0;
        std::vector<Message> messages;
    };

    /** Plays `secondes` of pink noise with a +8 dB resonance at 1 kHz through the instance. */
    Releve jouer (double secondes)
    {
        Releve r;
        const long n = (long) (secondes * frequence);
        for (long fait = 0; fait < n; fait += bloc)
        {
            const auto taille = (uint32_t) std::min<long> (bloc, n - fait);
            for (int c = 0; c < 2; ++c)
                for (uint32_t j = 0; j < taille; ++j)
                    entree[(size_t) c][j] = (float) (0.5 * bruit[c]());
            ecrireEntree();
            sortieAtomes()->atom = { (uint32_t) (tailleAtomes - sizeof (LV2_Atom)), urids.numero (LV2_ATOM__Chunk) };

            lilv_instance_run (instance, taille);

            for (int c = 0; c < 2; ++c)
                for (uint32_t j = 0; j < taille; ++j)
                    r.ecarts += sortie[(size_t) c][j] != entree[(size_t) c][j];
            r.echantillons += 2 * (long) taille;
            lireSortie (r.messages);
        }
        return r;
    }

private:
    void brancher()
    {
        LilvNode* audio = lilv_new_uri (monde, LV2_CORE__AudioPort);
        LilvNode* controle = lilv_new_uri (monde, LV2_CORE__ControlPort);
        LilvNode* atome = lilv_new_uri (monde, LV2_ATOM__AtomPort);
        LilvNode* entreeClasse = lilv_new_uri (monde, LV2_CORE__InputPort);
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool estEntree = lilv_port_is_a (plugin, port, entreeClasse);
            const std::string symbole = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            void* donnees = nullptr;
            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& liste = estEntree ? entree : sortie;
                liste.emplace_back (bloc, 0.0f);
                donnees = liste.back().data();
            }
            else if (lilv_port_is_a (plugin, port, atome))
            {
                tampons.push_back (std::make_unique<LV2_Atom_Sequence[]> (tailleAtomes / sizeof (LV2_Atom_Sequence)));
                donnees = tampons.back().get();
                (estEntree ? atomeEntree : atomeSortie) = tampons.back().get();
            }
            else if (lilv_port_is_a (plugin, port, controle))
                donnees = symbole == "enabled" ? &enabled : symbole == "freeWheeling" ? &freeWheeling
                                                                                      : &latence;
            lilv_instance_connect_port (instance, i, donnees);
        }
        for (auto* n : { audio, controle, atome, entreeClasse })
            lilv_node_free (n);
    }

    LV2_Atom_Sequence* sortieAtomes() { return atomeSortie; }

    void ecrireEntree()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomeEntree), tailleAtomes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [propriete, valeur] : envois)
        {
            LV2_Atom_Forge_Frame objet;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &objet, 0, urids.numero (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.numero (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.numero (propriete.c_str()));
            lv2_atom_forge_key (&forge, urids.numero (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, valeur);
            lv2_atom_forge_pop (&forge, &objet);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        envois.clear();
    }

    void lireSortie (std::vector<Message>& messages)
    {
        const LV2_Atom_Sequence* seq = atomeSortie;
        if (seq->atom.type != urids.numero (LV2_ATOM__Sequence))
            return;
        for (const auto* ev = lv2_atom_sequence_begin (&seq->body); ! lv2_atom_sequence_is_end (&seq->body, seq->atom.size, ev);
             ev = lv2_atom_sequence_next (ev))
        {
            Message m;
            if (lv2_atom_forge_is_object_type (&forge, ev->body.type))
            {
                const auto* objet = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
                m.type = urids.uri (objet->body.otype);
                const LV2_Atom* propriete = nullptr;
                lv2_atom_object_get (objet, urids.numero (LV2_PATCH__property), &propriete, 0);
                if (propriete != nullptr && propriete->type == urids.numero (LV2_ATOM__URID))
                    m.propriete = urids.uri (reinterpret_cast<const LV2_Atom_URID*> (propriete)->body);
            }
            else
                m.type = urids.uri (ev->body.type);
            messages.push_back (m);
        }
    }

    Urids urids;
    LilvWorld* monde = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<LV2_Options_Option> options;
    LV2_Feature fonctions[4];
    const LV2_Feature* listeFonctions[5];
    LV2_Atom_Forge forge {};

    std::vector<std::vector<float>> entree, sortie;
    std::vector<std::unique_ptr<LV2_Atom_Sequence[]>> tampons;
    LV2_Atom_Sequence* atomeEntree = nullptr;
    LV2_Atom_Sequence* atomeSortie = nullptr;
    float latence = 0.0f;
    std::vector<std::pair<std::string, float>> envois;

    kit::BruitRose bruit[2] { { kit::Alea (1), kit::Resonance (frequence, 1000.0, 8.0) },
                              { kit::Alea (2, 2), kit::Resonance (frequence, 1000.0, 8.0) } };
};

/** The first few messages, and how many there were. */
std::string lister (const std::vector<Message>& messages)
{
    std::string texte = std::to_string (messages.size()) + " messages, the first ones:\n";
    for (size_t i = 0; i < std::min<size_t> (messages.size(), 3); ++i)
        texte += messages[i].type + (messages[i].propriete.empty() ? "" : " " + messages[i].propriete) + "\n";
    return texte;
}

/** The glide of a bypass (30 ms) and a block to spare. */
constexpr double glissement = 0.04;
} // namespace

// The bypass parameter set by its URI, as a host's generic controls or the plug-in's own editor
// set it, bypasses and stays on; the host's own bypass, the "enabled" port, bypasses too; and
// a run where nothing changed sends the host nothing.
TEST (Lv2Lilv, BypassParSonUriEtParLePortEnabled)
{
    HoteLilv hote;
    ASSERT_TRUE (hote.pret()) << "the bundle " << NUVEL_LV2 << " did not load as " << NUVEL_LV2_URI;

    // Learned offline (the render waits for the listening), with the correction's fade over.
    hote.freeWheeling = 1.0f;
    hote.jouer (25.0);
    hote.freeWheeling = 0.0f;
    hote.jouer (0.5);

    const auto corrige = hote.jouer (1.0);
    EXPECT_GT (corrige.ecarts, corrige.echantillons * 9 / 10) << "no correction in force";
    EXPECT_TRUE (corrige.messages.empty()) << "sent while nothing changed:\n"
                                           << lister (corrige.messages);

    struct Etape
    {
        const char* nom;
        const char* parametre; ///< sent by patch:Set, or null
        float valeur;
        float enabled;
        bool contourne;
    };
    const Etape etapes[] = {
        { "bypass parameter on", "bypass", 1.0f, 1.0f, true },
        { "bypass parameter off", "bypass", 0.0f, 1.0f, false },
        { "enabled port at 0", nullptr, 0.0f, 0.0f, true },
        { "enabled port back at 1", nullptr, 0.0f, 1.0f, false },
        { "bypass parameter on again", "bypass", 1.0f, 1.0f, true },
        { "host bypass over the parameter's", nullptr, 0.0f, 0.0f, true },
        { "host bypass released, parameter still on", nullptr, 0.0f, 1.0f, true },
        { "bypass parameter off again", "bypass", 0.0f, 1.0f, false },
    };
    for (const auto& e : etapes)
    {
        SCOPED_TRACE (e.nom);
        if (e.parametre != nullptr)
            hote.envoyer (e.parametre, e.valeur);
        hote.enabled = e.enabled;
        hote.jouer (glissement);

        const auto r = hote.jouer (2.0);
        if (e.contourne)
            EXPECT_EQ (r.ecarts, 0) << "the input did not come back untouched";
        else
            EXPECT_GT (r.ecarts, r.echantillons * 9 / 10) << "the correction did not come back";
        EXPECT_TRUE (r.messages.empty()) << "sent while nothing changed:\n"
                                         << lister (r.messages);
    }
}
