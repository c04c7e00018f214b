/*
 * Hosts a CLAP plug-in straight from its shared library, with no framework in between. The library
 * is opened once per process, and an instance then creates the plug-in and hands it a host
 * structure that points back to that instance. Through this pointer the host callbacks reach the
 * instance's timers, descriptors and list of misplaced calls. The expected order is construct,
 * activate, start, process, stop, deactivate. Pumping on the main thread serves timers,
 * descriptors and requested callbacks. The misplaced calls and the requested extension names sit
 * behind a mutex, while the timer and descriptor maps have none and belong to the main thread.
 */
#include "HoteClap.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hoteclap
{
namespace
{
// The constructor stores `this` in `host_data` before the plug-in exists, so callbacks can rely on
// it from the plug-in's creation on. Instances cannot be copied, which keeps the pointer right.
Instance& de (const clap_host_t* h) { return *static_cast<Instance*> (h->host_data); }

// Milliseconds, the unit of CLAP timer periods, on a clock that never goes back, so setting the
// system time cannot move a deadline.
std::int64_t maintenant()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The host's extensions. Each function that the format reserves to the main thread says so.
const clap_host_thread_check_t filsHote {
    [] (const clap_host_t* h) { return de (h).estFilPrincipal(); },
    [] (const clap_host_t* h) { return de (h).estFilAudio(); },
};

// Every message is printed, but only the two misbehaving severities join the misplaced calls.
// `signaler` locks, so this may run on any thread.
const clap_host_log_t journalHote { [] (const clap_host_t* h, clap_log_severity gravite, const char* message) {
    std::fprintf (stderr, "[clap %d] %s\n", (int) gravite, message);
    if (gravite == CLAP_LOG_HOST_MISBEHAVING || gravite == CLAP_LOG_PLUGIN_MISBEHAVING)
        de (h).signaler (message);
} };

const clap_host_params_t parametresHote {
    [] (const clap_host_t* h, clap_param_rescan_flags) { de (h).exigerFilPrincipal ("params.rescan"); },
    [] (const clap_host_t* h, clap_id, clap_param_clear_flags) { de (h).exigerFilPrincipal ("params.clear"); },
    [] (const clap_host_t*) {}, // request_flush: any thread
};

const clap_host_state_t etatHote { [] (const clap_host_t* h) { de (h).exigerFilPrincipal ("state.mark_dirty"); } };

const clap_host_latency_t latenceHote { [] (const clap_host_t* h) { de (h).exigerFilPrincipal ("latency.changed"); } };

// No rescan flag is supported, whichever one is asked about.
const clap_host_audio_ports_t portsHote {
    [] (const clap_host_t* h, uint32_t) {
        de (h).exigerFilPrincipal ("audio_ports.is_rescan_flag_supported");
        return false;
    },
    [] (const clap_host_t* h, uint32_t) { de (h).exigerFilPrincipal ("audio_ports.rescan"); },
};

// A resize request is accepted without touching a window, while requests to show or hide are
// refused.
const clap_host_gui_t interfaceHote {
    [] (const clap_host_t* h) { de (h).exigerFilPrincipal ("gui.resize_hints_changed"); },
    [] (const clap_host_t*, uint32_t, uint32_t) { return true; }, // request_resize: any thread
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t* h, bool) { de (h).exigerFilPrincipal ("gui.closed"); },
};

const clap_host_timer_support_t minuteriesHote {
    [] (const clap_host_t* h, uint32_t periode, clap_id* id) {
        auto& i = de (h);
        i.exigerFilPrincipal ("timer_support.register_timer");
        *id = i.prochaineMinuterie++;
        // The first deadline counts from now: a period of 30 registered at 1000 falls due at 1030.
        // A period of 0 is kept as 1, so that `pomper` puts the following deadline at least 1 ms
        // ahead.
        i.minuteries[*id] = { std::max<uint32_t> (periode, 1), maintenant() + periode };
        return true;
    },
    [] (const clap_host_t* h, clap_id id) {
        auto& i = de (h);
        i.exigerFilPrincipal ("timer_support.unregister_timer");
        // False for an identifier that is not registered, since nothing was erased.
        return i.minuteries.erase (id) == 1;
    },
};

const clap_host_posix_fd_support_t descripteursHote {
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t drapeaux) {
        auto& i = de (h);
        i.exigerFilPrincipal ("posix_fd_support.register_fd");
        i.descripteurs[fd] = drapeaux;
        return true;
    },
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t drapeaux) {
        auto& i = de (h);
        i.exigerFilPrincipal ("posix_fd_support.modify_fd");
        i.descripteurs[fd] = drapeaux;
        return true;
    },
    [] (const clap_host_t* h, int fd) {
        auto& i = de (h);
        i.exigerFilPrincipal ("posix_fd_support.unregister_fd");
        return i.descripteurs.erase (fd) == 1;
    },
};

/** The parameter changes of one block, as an input event list. */
struct Evenements
{
    // A fixed array lets a block's events be built without allocating on the audio thread. Only
    // the first `nombre` entries are meaningful.
    clap_event_param_value_t liste[64];
    std::uint32_t nombre = 0;
};

// The list is one per thread and holds only a pointer to `e`: it is valid until the next call on
// the same thread, and `e` must outlive its use.
const clap_input_events_t* entrees (Evenements& e)
{
    thread_local clap_input_events_t liste;
    liste.ctx = &e;
    liste.size = [] (const clap_input_events_t* l) { return static_cast<Evenements*> (l->ctx)->nombre; };
    liste.get = [] (const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
        return &static_cast<Evenements*> (l->ctx)->liste[i].header;
    };
    return &liste;
}

// Drops what the plug-in sends out, yet answers true so that it sees each push as accepted.
const clap_output_events_t sortiesIgnorees { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

// Events keep the order of `changements`. CLAP wants them sorted by time, so the caller must give
// them by ascending `image`.
void remplirEvenements (Evenements& e, const std::vector<Changement>& changements, const std::map<clap_id, void*>& cookies)
{
    e.nombre = 0;
    for (const auto& c : changements)
    {
        // The array holds 64 events: of 70 changes the first 64 are passed on.
        if (e.nombre == std::size (e.liste))
            break;
        auto& ev = e.liste[e.nombre++];
        // The array is reused from block to block, so clearing the entry removes old values and
        // leaves the header's flags at 0.
        ev = {};
        ev.header.size = sizeof (ev);
        ev.header.time = c.image;
        ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        ev.header.type = CLAP_EVENT_PARAM_VALUE;
        ev.param_id = c.id;
        // The cookie the plug-in gave with the parameter's description, as hosts pass it.
        const auto cookie = cookies.find (c.id);
        ev.cookie = cookie != cookies.end() ? cookie->second : nullptr;
        // In CLAP -1 is a wildcard: the change addresses the parameter as a whole, not one note,
        // port, channel or key.
        ev.note_id = -1;
        ev.port_index = -1;
        ev.channel = -1;
        ev.key = -1;
        ev.value = c.valeur;
    }
}
} // namespace

const clap_plugin_entry_t* module()
{
    // The static initialiser runs once, even with several threads calling. A failure is kept too:
    // later calls return null without trying again.
    static const clap_plugin_entry_t* entree = []() -> const clap_plugin_entry_t* {
        const char* autre = std::getenv ("NUVEL_HOTE_CLAP");
        // A variable that is set but empty counts as unset.
        const char* chemin = autre != nullptr && *autre != 0 ? autre : NUVEL_CLAP;
        // RTLD_NOW resolves function symbols here, so an unresolved one fails at loading and not
        // in the middle of a test. RTLD_LOCAL keeps the plug-in's symbols from serving libraries
        // loaded later.
        void* bibliotheque = dlopen (chemin, RTLD_NOW | RTLD_LOCAL);
        if (bibliotheque == nullptr)
        {
            std::fprintf (stderr, "dlopen %s: %s\n", chemin, dlerror());
            return nullptr;
        }
        auto* e = static_cast<const clap_plugin_entry_t*> (dlsym (bibliotheque, "clap_entry"));
        // The order matters: the version is checked before `init`, the first function called
        // through the entry.
        if (e == nullptr || ! clap_version_is_compatible (e->clap_version) || ! e->init (chemin))
            return nullptr;
        return e;
    }();
    return entree;
}

const clap_plugin_descriptor_t* descripteur()
{
    const auto* e = module();
    if (e == nullptr)
        return nullptr;
    const auto* fabrique = static_cast<const clap_plugin_factory_t*> (e->get_factory (CLAP_PLUGIN_FACTORY_ID));
    // Exactly one plug-in is expected: a module listing none or two gives null.
    if (fabrique == nullptr || fabrique->get_plugin_count (fabrique) != 1)
        return nullptr;
    return fabrique->get_plugin_descriptor (fabrique, 0);
}

Instance::Instance() : principal (std::this_thread::get_id())
{
    hote.clap_version = CLAP_VERSION;
    hote.host_data = this;
    hote.name = "tests_hote";
    hote.vendor = "Bramlet";
    hote.url = "";
    hote.version = "1";
    // The name is noted before the lookup, so extensions this host does not offer are recorded
    // too. The lock is there because a plug-in may ask from any thread.
    hote.get_extension = [] (const clap_host_t* h, const char* nom) -> const void* {
        auto& i = de (h);
        {
            const std::lock_guard<std::mutex> garde (i.verrou);
            i.demandees.insert (nom);
        }
        const std::pair<const char*, const void*> extensions[] = {
            { CLAP_EXT_THREAD_CHECK, &filsHote },
            { CLAP_EXT_LOG, &journalHote },
            { CLAP_EXT_PARAMS, &parametresHote },
            { CLAP_EXT_STATE, &etatHote },
            { CLAP_EXT_LATENCY, &latenceHote },
            { CLAP_EXT_AUDIO_PORTS, &portsHote },
            { CLAP_EXT_GUI, &interfaceHote },
            { CLAP_EXT_TIMER_SUPPORT, &minuteriesHote },
            { CLAP_EXT_POSIX_FD_SUPPORT, &descripteursHote },
        };
        for (const auto& [n, e] : extensions)
            if (std::strcmp (n, nom) == 0)
                return e;
        return nullptr;
    };
    hote.request_restart = [] (const clap_host_t*) {};
    hote.request_process = [] (const clap_host_t*) {};
    // Only raises a flag, so it can come from any thread. `pomper` makes the call later, and
    // several requests before then become one call.
    hote.request_callback = [] (const clap_host_t* h) { de (h).rappelDemande.store (true); };

    const auto* e = module();
    const auto* d = descripteur();
    // Leaves `greffon` null, which `valide` reports. The other methods use the pointer unchecked,
    // so callers must test `valide` first.
    if (e == nullptr || d == nullptr)
        return;
    const auto* fabrique = static_cast<const clap_plugin_factory_t*> (e->get_factory (CLAP_PLUGIN_FACTORY_ID));
    greffon = fabrique->create_plugin (fabrique, &hote, d->id);
    // A plug-in whose `init` fails is destroyed at once, so a non-null `greffon` is an initialised
    // one.
    if (greffon != nullptr && ! greffon->init (greffon))
    {
        greffon->destroy (greffon);
        greffon = nullptr;
    }
    if (const auto* p = greffon != nullptr ? extension<clap_plugin_params_t> (CLAP_EXT_PARAMS) : nullptr)
        for (std::uint32_t i = 0; i < p->count (greffon); ++i)
        {
            clap_param_info_t info {};
            if (p->get_info (greffon, i, &info))
                cookies[info.id] = info.cookie;
        }
}

// CLAP wants a plug-in deactivated before it is destroyed. Processing must already have been
// stopped with `arreter`. The members are still alive during `destroy`, so the plug-in can
// unregister its timers and descriptors there.
Instance::~Instance()
{
    if (greffon == nullptr)
        return;
    desactiver();
    greffon->destroy (greffon);
}

bool Instance::activer (double frequence, std::uint32_t blocMax)
{
    actif = greffon->activate (greffon, frequence, 1, blocMax);
    return actif;
}

void Instance::desactiver()
{
    // The flag makes a repeated call, or one without a successful activation, harmless to the
    // plug-in's state.
    if (actif)
        greffon->deactivate (greffon);
    actif = false;
}

bool Instance::demarrer()
{
    // Declared before the start, so a thread check made inside `start_processing` already finds
    // the audio thread.
    filAudio (std::this_thread::get_id());
    return greffon->start_processing (greffon);
}

void Instance::arreter() { greffon->stop_processing (greffon); }

bool Instance::traiter (float* gauche, float* droite, std::uint32_t n, const std::vector<Changement>& changements)
{
    thread_local Evenements evenements;
    // Kept per thread, these 64 KiB weigh on neither the stack nor the allocator at each block. A
    // block above 8192 frames is refused before the plug-in is called.
    thread_local float sortieG[8192], sortieD[8192];
    if (n > std::size (sortieG))
        return false;
    remplirEvenements (evenements, changements, cookies);

    float* canauxEntree[2] = { gauche, droite };
    float* canauxSortie[2] = { sortieG, sortieD };
    clap_audio_buffer_t entree { canauxEntree, nullptr, 2, 0, 0 };
    clap_audio_buffer_t sortie { canauxSortie, nullptr, 2, 0, 0 };
    clap_process_t p {};
    p.steady_time = temps;
    p.frames_count = n;
    p.audio_inputs = &entree;
    p.audio_outputs = &sortie;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = entrees (evenements);
    p.out_events = &sortiesIgnorees;
    const auto etat = greffon->process (greffon, &p);
    // The steady time counts frames across calls: blocks of 512 start at 0, 512, 1024. It goes on
    // through a deactivation.
    temps += n;
    // The caller's buffers are overwritten only once `process` has returned, so the plug-in reads
    // its input apart from its output.
    std::memcpy (gauche, sortieG, n * sizeof (float));
    std::memcpy (droite, sortieD, n * sizeof (float));
    return etat != CLAP_PROCESS_ERROR;
}

bool Instance::rendreHorsLigne (bool horsLigne)
{
    const auto* rendu = extension<clap_plugin_render_t> (CLAP_EXT_RENDER);
    return rendu != nullptr && rendu->set (greffon, horsLigne ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

std::vector<std::uint8_t> Instance::sauver()
{
    std::vector<std::uint8_t> octets;
    // The plug-in must loop on the returned count: 2500 bytes offered at once go in as 1000, 1000
    // and 500.
    clap_ostream_t flux { &octets, [] (const clap_ostream_t* f, const void* donnees, uint64_t taille) -> int64_t {
                             auto& v = *static_cast<std::vector<std::uint8_t>*> (f->ctx);
                             // A host's stream takes what it can: at most 1000 bytes a call here.
                             const auto n = std::min<uint64_t> (taille, 1000);
                             v.insert (v.end(), static_cast<const std::uint8_t*> (donnees), static_cast<const std::uint8_t*> (donnees) + n);
                             return (int64_t) n;
                         } };
    const auto* etat = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    // A failed save gives an empty vector, not the part already written.
    if (etat == nullptr || ! etat->save (greffon, &flux))
        octets.clear();
    return octets;
}

bool Instance::charger (const std::vector<std::uint8_t>& octets)
{
    struct Lecture
    {
        const std::vector<std::uint8_t>& octets;
        std::size_t position = 0;
    } lecture { octets };
    clap_istream_t flux { &lecture, [] (const clap_istream_t* f, void* donnees, uint64_t taille) -> int64_t {
                             auto& l = *static_cast<Lecture*> (f->ctx);
                             // Reads are cut to 700 bytes: a state of 1500 comes as 700, 700 and
                             // 100, then 0, which marks the end of the stream.
                             const auto n = std::min<uint64_t> ({ taille, (uint64_t) 700, (uint64_t) (l.octets.size() - l.position) });
                             if (n > 0)
                                 std::memcpy (donnees, l.octets.data() + l.position, n);
                             l.position += n;
                             return (int64_t) n;
                         } };
    const auto* etat = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
    return etat != nullptr && etat->load (greffon, &flux);
}

double Instance::valeur (clap_id id)
{
    double v = -1;
    const auto* p = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (p == nullptr || ! p->get_value (greffon, id, &v))
        return -1;
    return v;
}

std::string Instance::texte (clap_id id, double v)
{
    char tampon[256] = {};
    const auto* p = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (p == nullptr || ! p->value_to_text (greffon, id, v, tampon, sizeof (tampon)))
        return "(none)";
    return tampon;
}

double Instance::depuisTexte (clap_id id, const std::string& t)
{
    double v = -1;
    const auto* p = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (p == nullptr || ! p->text_to_value (greffon, id, t.c_str(), &v))
        return -1;
    return v;
}

void Instance::vider (const std::vector<Changement>& changements)
{
    Evenements evenements;
    remplirEvenements (evenements, changements, cookies);
    const auto* p = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (p != nullptr)
        p->flush (greffon, entrees (evenements), &sortiesIgnorees);
}

// Each turn waits, serves descriptors, then timers, then the requested callback. A duration of 0
// runs no turn.
void Instance::pomper (int millisecondes)
{
    const auto* minuterie = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    const auto* fd = extension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    const auto fin = maintenant() + millisecondes;
    for (auto t = maintenant(); t < fin; t = maintenant())
    {
        std::vector<pollfd> attente;
        for (const auto& [d, drapeaux] : descripteurs)
            attente.push_back ({ d, (short) (((drapeaux & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) | ((drapeaux & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });
        // Waits until the nearest deadline, at most 10 ms because a callback request does not wake
        // `poll`. With 25 ms left and a timer due in 4, it waits 4; with an overdue timer, 0.
        std::int64_t delai = std::min<std::int64_t> (fin - t, 10);
        for (const auto& [id, m] : minuteries)
            delai = std::max<std::int64_t> (0, std::min (delai, m.prochaine - t));
        ::poll (attente.data(), (nfds_t) attente.size(), (int) delai);
        // An earlier `on_fd` of this turn may have unregistered a descriptor, hence the second
        // look in the map. One event is reported per descriptor and turn, reading before writing,
        // and anything else as an error.
        for (const auto& a : attente)
            if (a.revents != 0 && fd != nullptr && descripteurs.count (a.fd) == 1)
                fd->on_fd (greffon, a.fd, (a.revents & POLLIN) != 0 ? CLAP_POSIX_FD_READ : ((a.revents & POLLOUT) != 0 ? CLAP_POSIX_FD_WRITE : CLAP_POSIX_FD_ERROR));
        // Due timers are listed first, because `on_timer` may register or unregister timers and
        // upset a walk through the map.
        std::vector<clap_id> dues;
        for (auto& [id, m] : minuteries)
            if (m.prochaine <= maintenant())
            {
                dues.push_back (id);
                // Counted from now and not from the missed deadline, so a late timer fires once
                // instead of catching up.
                m.prochaine = maintenant() + m.periode;
            }
        for (const auto id : dues)
            if (minuterie != nullptr && minuteries.count (id) == 1)
                minuterie->on_timer (greffon, id);
        // The flag is lowered before the call, so a request made inside `on_main_thread` is kept
        // for the next turn.
        if (rappelDemande.exchange (false))
            greffon->on_main_thread (greffon);
    }
}

// Only takes note: the callback that asked goes on with its work on whichever thread it came.
void Instance::exigerFilPrincipal (const char* appel)
{
    if (! estFilPrincipal())
        signaler (appel);
}

void Instance::signaler (const char* texte)
{
    const std::lock_guard<std::mutex> garde (verrou);
    malPlaces.emplace_back (texte);
}

// Returns a copy made under the lock, so the caller can read it while other threads add entries.
std::vector<std::string> Instance::appelsMalPlaces() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return malPlaces;
}

std::set<std::string> Instance::extensionsDemandees() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return demandees;
}
} // namespace hoteclap
