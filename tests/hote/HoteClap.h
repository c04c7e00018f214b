#pragma once

// A small CLAP host of our own: CLAP's C headers and dlopen, nothing else between the test and
// the built Nuvel.clap. It answers the extensions a Linux host answers (thread check, log,
// parameters, state, latency, GUI, timers and file descriptors for the plug-in's event loop)
// and notes every call the plug-in makes on a thread where the format forbids it.

#include <clap/clap.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hoteclap
{
/** The built module (NUVEL_CLAP, or the copy NUVEL_HOTE_CLAP names): opened and initialised
    once, for the life of the process, as hosts keep a scanned module. Null when it cannot be. */
const clap_plugin_entry_t* module();

/** The descriptor of the module's only plug-in, or null. */
const clap_plugin_descriptor_t* descripteur();

/** One parameter value (on the parameter's CLAP scale) at a frame of the next block. */
struct Changement
{
    std::uint32_t image = 0;
    clap_id id = 0;
    double valeur = 0;
};

/** One instance of the plug-in with the host that holds it. The thread that creates it is the
    host's main thread; `demarrerAudio` names the audio thread (the one that calls `traiter`). */
class Instance
{
public:
    Instance();
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    [[nodiscard]] bool valide() const noexcept { return greffon != nullptr; }
    const clap_plugin_t* plugin() const noexcept { return greffon; }

    template <typename Extension>
    const Extension* extension (const char* nom) const
    {
        return static_cast<const Extension*> (greffon->get_extension (greffon, nom));
    }

    /** Activates for a sample rate and the largest block (main thread); false when refused. */
    bool activer (double frequence, std::uint32_t blocMax);
    void desactiver();

    /** Declares the thread that calls `traiter` from now on (the thread-check's audio thread). */
    void filAudio (std::thread::id id) noexcept { audio.store (id); }

    /** Starts processing on the calling thread (the audio thread). */
    bool demarrer();
    void arreter();

    /** Processes one stereo block in place (the host hands the plug-in separate input and
        output buffers, as most hosts do) with the given parameter changes; false on an error. */
    bool traiter (float* gauche, float* droite, std::uint32_t n, const std::vector<Changement>& changements = {});

    /** The plug-in's render mode (main thread). */
    bool rendreHorsLigne (bool horsLigne);

    /** The state as the plug-in saves it, and a load of given bytes (main thread). */
    std::vector<std::uint8_t> sauver();
    bool charger (const std::vector<std::uint8_t>& octets);

    /** A parameter's value on its CLAP scale, its text at a value, and the value of a text. */
    double valeur (clap_id id);
    std::string texte (clap_id id, double valeur);
    double depuisTexte (clap_id id, const std::string& texte);

    /** The parameters' values outside processing: a flush with the given changes (main thread). */
    void vider (const std::vector<Changement>& changements);

    /** Runs the host's main loop for a while: the plug-in's timers and file descriptors (its
        event loop), and the callbacks it asked for. */
    void pomper (int millisecondes);

    /** Calls the plug-in made on a thread the format does not allow for them, and the host's
        calls the plug-in's own checks found wrong (it logs them as the host misbehaving), one
        text each. */
    std::vector<std::string> appelsMalPlaces() const;

    /** The host extensions the plug-in asked for. */
    std::set<std::string> extensionsDemandees() const;

    bool estFilPrincipal() const noexcept { return std::this_thread::get_id() == principal; }
    bool estFilAudio() const noexcept { return std::this_thread::get_id() == audio.load(); }

    /** Notes a call of the plug-in to the host that must come on the main thread, when it
        comes on another one. */
    void exigerFilPrincipal (const char* appel);
    void signaler (const char* texte);

    struct Minuterie
    {
        std::uint32_t periode;
        std::int64_t prochaine;
    };

private:
    clap_host_t hote {};
    const clap_plugin_t* greffon = nullptr;
    std::thread::id principal;
    std::atomic<std::thread::id> audio {};
    std::int64_t temps = 0;
    bool actif = false;
    std::map<clap_id, void*> cookies; ///< each parameter's, from its description

    mutable std::mutex verrou;
    std::vector<std::string> malPlaces;
    std::set<std::string> demandees;

public:
    // What the host's extensions keep (main thread only).
    std::map<clap_id, Minuterie> minuteries;
    std::map<int, clap_posix_fd_flags_t> descripteurs;
    clap_id prochaineMinuterie = 1;
    std::atomic<bool> rappelDemande { false };
};
} // namespace hoteclap
