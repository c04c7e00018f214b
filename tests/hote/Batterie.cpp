#include "matcheq/Numerique.h"
#include "Batterie.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <unwind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace batterie
{
double echelle()
{
    // The variable is read once, on the first call, so changing it later has no effect. atof gives
    // 0 for text that is not a number, which like a negative value falls back to 1.
    static const double valeur = [] {
        const char* texte = std::getenv ("NUVEL_BATTERIE_ECHELLE");
        const double v = texte != nullptr ? std::atof (texte) : 1.0;
        return v > 0.0 ? v : 1.0;
    }();
    return valeur;
}

int duree (double secondes, double frequence, int minimum)
{
    // Ten seconds at 48000 Hz with a scale of 0.25 give 120000 samples. The minimum is applied
    // after the scale, so a small scale cannot shorten a test below it.
    return std::max (minimum, (int) std::lround (secondes * echelle() * frequence));
}

//==============================================================================================

Bruit::Bruit (double frequence, bool resonance, std::uint32_t graine)
{
    // Each channel has its own generator, and the second seed is derived from the first with
    // 32-bit wrap-around: seed 1 gives 7932. The optional resonance is 12 dB at 1000 Hz with the
    // default quality of 2.
    const kit::Alea alea[2] = { kit::Alea (graine), kit::Alea (graine * 7919u + 13u) };
    for (int c = 0; c < 2; ++c)
        canaux[c] = resonance ? kit::BruitRose (alea[c], kit::Resonance (frequence, 1000.0, 12.0)) : kit::BruitRose (alea[c]);
}

float Bruit::operator() (int canal) noexcept
{
    // Even channel numbers use the first generator and odd ones the second, so the index stays
    // inside the array.
    return (float) canaux[canal & 1]();
}

Sinus::Sinus (double frequence, double hertz, float a)
    : increment (2.0 * matcheq::nombres::pi * hertz / frequence), amplitude (a)
{
}

float Sinus::operator() (int canal) noexcept
{
    // Only channel 0 advances the phase; another channel repeats the last value. Channel 0 must
    // therefore be asked first for each sample, as the filling loop does.
    if (canal == 0)
    {
        valeur = amplitude * (float) std::sin (phase);
        // Bringing the phase back below one turn keeps its rounding error from growing during long
        // runs.
        phase = std::fmod (phase + increment, 2.0 * matcheq::nombres::pi);
    }
    return valeur;
}

double Sinus::pasMax() const noexcept
{
    // The largest step between two neighbouring samples: sin(p + d) − sin(p) is 2 cos(p + d/2)
    // sin(d/2), and the cosine is at most 1. For 1000 Hz at 48000 Hz and amplitude 0.5, d is about
    // 0.131 and the bound about 0.065.
    return 2.0 * amplitude * std::sin (increment / 2.0);
}

void remplir (juce::AudioBuffer<float>& tampon, int n, Source& source)
{
    const int canaux = tampon.getNumChannels();
    for (int j = 0; j < n; ++j)
    {
        // Both channels are drawn even when the buffer is mono, left first, so a source advances
        // the same way and the left signal is identical in mono and stereo.
        const float gauche = source (0), droite = source (1);
        tampon.setSample (0, j, gauche);
        if (canaux > 1)
            tampon.setSample (1, j, droite);
    }
}

const juce::AudioBuffer<float>& pisteDeRendu()
{
    // Built on the first call and shared afterwards: 45 s at 48000 Hz is 2160000 samples per
    // channel, from a fixed seed, so every caller gets the same audio.
    static const juce::AudioBuffer<float> tampon = [] {
        constexpr double frequence = 48000.0;
        juce::AudioBuffer<float> t (2, (int) (45.0 * frequence));
        Bruit bruit (frequence, true, 4242u);
        remplir (t, t.getNumSamples(), bruit);
        return t;
    }();
    return tampon;
}

//==============================================================================================
// The real-time check, narrowed to Nuvel's code by the functions on the stack.

namespace tempsreel
{
namespace
{
// A half-open range of code addresses, [debut, fin). Ordering looks at the start alone, which is
// what the binary search in the stack walk relies on.
struct Plage
{
    std::uintptr_t debut, fin;
    bool operator<(const Plage& autre) const noexcept { return debut < autre.debut; }
};
} // namespace

bool estDeNuvel (const char* nom)
{
    static const char* const marques[] = { "MatchProcessor", "matcheq::", "MatchEditor", "bramlet::",
                                           "Molette", "Interrupteur", "Spectre::", "Correction::",
                                           "textes::", "compat::", "VerrouFilDesMessages", "createPluginFilter", "Bouton::",
                                           "ChargementReference" };
    for (const char* m : marques)
        if (std::strstr (nom, m) != nullptr)
            return true;
    return std::strncmp (nom, "Look::", 6) == 0 || std::strstr (nom, " Look::") != nullptr;
}

namespace
{

/** The ranges (relative to the load address) of Nuvel's functions in a library, from its
    symbol table. */
std::vector<Plage> lireFonctions (const std::string& chemin)
{
    // Reads the full symbol table (SHT_SYMTAB), which lists local functions too. A file that
    // cannot be read, is not 64-bit ELF or has been stripped of that table gives an empty list.
    std::vector<Plage> plages;
    juce::MemoryBlock fichier;
    if (! juce::File (chemin).loadFileAsData (fichier) || fichier.getSize() < sizeof (Elf64_Ehdr))
        return plages;
    const auto* octets = static_cast<const char*> (fichier.getData());
    const auto taille = fichier.getSize();
    const auto* entete = reinterpret_cast<const Elf64_Ehdr*> (octets);
    // The section headers must lie inside the file before they are used, since their position and
    // number come from the file itself.
    if (std::memcmp (entete->e_ident, ELFMAG, SELFMAG) != 0 || entete->e_ident[EI_CLASS] != ELFCLASS64
        || entete->e_shoff + (std::size_t) entete->e_shnum * sizeof (Elf64_Shdr) > taille)
        return plages;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (octets + entete->e_shoff);
    for (int s = 0; s < entete->e_shnum; ++s)
    {
        if (sections[s].sh_type != SHT_SYMTAB || sections[s].sh_link >= entete->e_shnum)
            continue;
        // For a symbol table, sh_link is the index of the string table that holds its names.
        const auto& noms = sections[sections[s].sh_link];
        if (sections[s].sh_offset + sections[s].sh_size > taille || noms.sh_offset + noms.sh_size > taille)
            continue;
        const auto* symboles = reinterpret_cast<const Elf64_Sym*> (octets + sections[s].sh_offset);
        const std::size_t nombre = sections[s].sh_size / sizeof (Elf64_Sym);
        for (std::size_t i = 0; i < nombre; ++i)
        {
            const auto& sym = symboles[i];
            // Imported functions are undefined here and have no code in this library, and a symbol
            // of size zero would give an empty range.
            if (ELF64_ST_TYPE (sym.st_info) != STT_FUNC || sym.st_size == 0 || sym.st_shndx == SHN_UNDEF
                || sym.st_name >= noms.sh_size)
                continue;
            const char* brut = octets + noms.sh_offset + sym.st_name;
            int statut = 0;
            // Names that are not mangled C++, such as those of C functions, fail to demangle and
            // are tested as they stand. The demangled text is allocated with malloc, hence the
            // free, which accepts null.
            char* clair = abi::__cxa_demangle (brut, nullptr, nullptr, &statut);
            if (estDeNuvel (statut == 0 && clair != nullptr ? clair : brut))
                plages.push_back ({ (std::uintptr_t) sym.st_value, (std::uintptr_t) (sym.st_value + sym.st_size) });
            std::free (clair);
        }
    }
    return plages;
}

// Held while the three containers of the preparation are read or changed: the ranges cached by
// library path, the kept snapshots and the list of objects in force. The filter never takes it.
std::mutex gardePreparation;
std::map<std::string, std::vector<Plage>> parBibliotheque;
/** Snapshots of the ranges: the filter reads the latest without a lock; older ones are kept
    until the end so that a filter still reading one never sees it freed. */
std::vector<std::unique_ptr<const std::vector<Plage>>> instantanes;
std::atomic<const std::vector<Plage>*> plagesActuelles { nullptr };

// One count per thread of the calls the filter rejected. It only grows, so a reader gets the total
// since the thread began.
thread_local long horsNuvelCompte = 0;

/** The host program's own code: the checker's replacement functions at the top of every
    walk, and JUCE's hosting below the plug-in. */
std::atomic<std::uintptr_t> debutHote { 0 }, finHote { 0 };

// The state of one stack walk, handed from frame to frame. It borrows the ranges, which stay alive
// because old snapshots are kept.
struct Marche
{
    const std::vector<Plage>* plages;
    std::uintptr_t debut, fin;
    int profondeur = 0;
    bool sortiDuHote = false;
    bool deNuvel = false;
};

/** One frame of the walk, from the innermost outward: past the checker's frames (host
    program), through the libraries, and no further than the first frame back in the host
    program, which is JUCE's hosting calling into the plug-in. A call made by Nuvel's code has
    a Nuvel frame before that point; a call of the wrappers has none. */
_Unwind_Reason_Code pas (_Unwind_Context* contexte, void* donnees)
{
    auto& m = *static_cast<Marche*> (donnees);
    // A return address points just after the call. When the call is the last instruction of a
    // function, that address already belongs to the next one, so one byte is taken off to land
    // inside the caller.
    const auto adresse = (std::uintptr_t) _Unwind_GetIP (contexte) - 1;
    // The limit bounds the cost of each counted call; a walk that reaches it without meeting
    // Nuvel's code is treated as outside.
    if (++m.profondeur > 96)
        return _URC_END_OF_STACK;
    // Up to eight leading host frames are passed over. The ninth, or the first host frame met
    // after a library frame, ends the walk with nothing found.
    if (adresse >= m.debut && adresse < m.fin)
    {
        // Still in the checker's frames, or back in the host: JUCE's hosting made this call.
        const bool fini = m.sortiDuHote || m.profondeur > 8;
        return fini ? _URC_END_OF_STACK : _URC_NO_REASON;
    }
    m.sortiDuHote = true;
    // The search finds the first range that starts after the address, so only the one before can
    // contain it. With ranges [100, 200) and [300, 400), address 250 is compared with the end 200
    // and fails, while 350 is compared with 400 and matches.
    auto it = std::upper_bound (m.plages->begin(), m.plages->end(), Plage { adresse, adresse });
    if (it != m.plages->begin() && adresse < std::prev (it)->fin)
    {
        m.deNuvel = true;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

bool filtre() noexcept
{
    const auto* plages = plagesActuelles.load (std::memory_order_acquire);
    // Until ranges have been published there is nothing to narrow by, so every call counts.
    if (plages == nullptr)
        return true;
    Marche marche { plages, debutHote.load (std::memory_order_relaxed), finHote.load (std::memory_order_relaxed) };
    _Unwind_Backtrace (pas, &marche);
    if (! marche.deNuvel)
        ++horsNuvelCompte;
    return marche.deNuvel;
}

struct Objets
{
    std::vector<std::pair<std::string, std::uintptr_t>> nuvel;
    std::uintptr_t debutHote = 0, finHote = 0;
};

bool finitPar (const std::string& nom, const std::string& fin)
{
    return nom.size() > fin.size() && nom.compare (nom.size() - fin.size(), fin.size(), fin) == 0;
}

int parObjet (dl_phdr_info* info, size_t, void* donnees)
{
    auto& objets = *static_cast<Objets*> (donnees);
    const std::string nom = info->dlpi_name != nullptr ? info->dlpi_name : "";
    // The main program is reported with an empty name. The test on the end address keeps a later
    // nameless object from replacing it.
    if (nom.empty() && objets.finHote == 0)
    {
        // The first object is the host program itself: its executable segments.
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];
            if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                continue;
            const auto debut = (std::uintptr_t) (info->dlpi_addr + segment.p_vaddr);
            // Several executable segments are merged into one span, from the lowest start to the
            // highest end.
            objets.debutHote = objets.finHote == 0 ? debut : std::min (objets.debutHote, debut);
            objets.finHote = std::max (objets.finHote, debut + (std::uintptr_t) segment.p_memsz);
        }
    }
    else if (nom.find ("Nuvel") != std::string::npos && (finitPar (nom, ".so") || finitPar (nom, ".clap")))
        objets.nuvel.push_back ({ nom, (std::uintptr_t) info->dlpi_addr });
    // A non-zero result would stop dl_iterate_phdr before the remaining objects are seen.
    return 0;
}
} // namespace

void preparer()
{
    // Warm the unwinder up here: its first use loads a library.
    void* pile[4];
    backtrace (pile, 4);

    Objets objets;
    dl_iterate_phdr (parObjet, &objets);
    debutHote.store (objets.debutHote);
    finHote.store (objets.finHote);

    const std::lock_guard<std::mutex> garde (gardePreparation);
    // The same libraries at the same places: the ranges in force still hold.
    static std::vector<std::pair<std::string, std::uintptr_t>> objetsEnVigueur;
    // Load addresses are compared as well as names, so a library loaded again elsewhere gets new
    // ranges. The second condition lets the first call publish a list even when no library is
    // found; otherwise the filter would still find null and count every call.
    if (objets.nuvel == objetsEnVigueur && ! instantanes.empty())
        return;
    objetsEnVigueur = objets.nuvel;
    auto plages = std::make_unique<std::vector<Plage>>();
    for (const auto& [chemin, base] : objets.nuvel)
    {
        // The symbol table is read once per path; its ranges are relative and are shifted by the
        // present load address below. A function at 0x1000 in a library loaded at 0x7f0000000000
        // starts at 0x7f0000001000.
        auto it = parBibliotheque.find (chemin);
        if (it == parBibliotheque.end())
            it = parBibliotheque.emplace (chemin, lireFonctions (chemin)).first;
        for (const auto& p : it->second)
            plages->push_back ({ p.debut + base, p.fin + base });
    }
    std::sort (plages->begin(), plages->end());
    // The release store pairs with the acquire load in the filter, so a thread that sees the
    // pointer also sees the sorted ranges. Moving the owner into the list afterwards does not move
    // the vector itself.
    plagesActuelles.store (plages.get(), std::memory_order_release);
    instantanes.push_back (std::move (plages));
}

void armer() noexcept
{
    // The filter is in place before counting starts and is removed only after it stops, so no call
    // is counted without it.
    controle::filtrer (filtre);
    controle::armer();
}

controle::Compte desarmer() noexcept
{
    const auto compte = controle::desarmer();
    controle::filtrer (nullptr);
    return compte;
}

long horsNuvel() noexcept { return horsNuvelCompte; }
} // namespace tempsreel

//==============================================================================================

void Releve::ajouter (const Releve& autre)
{
    // Positions in the other reading are relative to its own start, so this must come before the
    // sample total grows: after 48000 samples, a first difference at 300 is recorded as 48300.
    if (premierDifferent < 0 && autre.premierDifferent >= 0)
        premierDifferent = echantillons + autre.premierDifferent;
    blocs += autre.blocs;
    echantillons += autre.echantillons;
    nonFinis += autre.nonFinis;
    differents += autre.differents;
    tempsReel.allocations += autre.tempsReel.allocations;
    tempsReel.liberations += autre.tempsReel.liberations;
    tempsReel.blocages += autre.tempsReel.blocages;
}

// Plays n samples in blocks and returns the reading. The plug-in works in place on a copy, so the
// untouched input remains for the comparison. The sample rate is taken from the instance, which
// must already be prepared.
Releve jouer (juce::AudioPluginInstance& instance, Source& source, long n, const Conduite& conduite,
              std::atomic<long>* compteurBlocs, const Observateur& apres)
{
    Releve releve;
    const int canaux = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> entree (canaux, tailleMax), sortie (canaux, tailleMax);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    std::mt19937 alea (conduite.graine); // block sizes, not a signal (that comes from `source`)
    std::uniform_int_distribution<int> loiTaille (1, tailleMax);
    long depuisPause = 0;
    const auto debut = std::chrono::steady_clock::now();
    const double parSeconde = instance.getSampleRate() * std::max (conduite.vitesse, 1e-9);

    while (releve.echantillons < n)
    {
        const int voulu = conduite.taille > 0 ? conduite.taille : loiTaille (alea);
        // The last block is cut to what remains: 1000 samples in blocks of 512 give 512, then 488.
        const int m = (int) std::min<long> (voulu, n - releve.echantillons);
        // The last argument keeps the memory reserved at the largest size, so changing the block
        // size does not allocate again.
        entree.setSize (canaux, m, false, false, true);
        sortie.setSize (canaux, m, false, false, true);
        remplir (entree, m, source);
        for (int c = 0; c < canaux; ++c)
            sortie.copyFrom (c, 0, entree, c, 0, m);

        // Falls on the last block of each period: with a period of 11, on blocks 10, 21, 32 and so
        // on, counting from 0. The reset is made before the count is armed, so its own calls are
        // not counted.
        if (conduite.periodeReset > 0 && releve.blocs % conduite.periodeReset == conduite.periodeReset - 1)
            instance.reset();
        const bool contourne = conduite.periodeBypass > 0 && releve.blocs % conduite.periodeBypass == conduite.periodeBypass - 1;

        // The count covers the processing call alone; filling, copying and comparing stay outside
        // it.
        tempsreel::armer();
        if (contourne)
            instance.processBlockBypassed (sortie, midi);
        else
            instance.processBlock (sortie, midi);
        const auto compte = tempsreel::desarmer();
        releve.tempsReel.allocations += compte.allocations;
        releve.tempsReel.liberations += compte.liberations;
        releve.tempsReel.blocages += compte.blocages;

        for (int c = 0; c < canaux; ++c)
        {
            const float* x = entree.getReadPointer (c);
            const float* y = sortie.getReadPointer (c);
            for (int j = 0; j < m; ++j)
            {
                if (! std::isfinite (y[j]))
                    ++releve.nonFinis;
                // The comparison is exact, so the smallest change in a sample counts. A NaN
                // differs from everything and is therefore counted here as well as above.
                if (y[j] != x[j])
                {
                    // Channels are scanned one after the other, so a later channel may differ at
                    // an earlier sample of the same block.
                    if (releve.premierDifferent < 0 || releve.echantillons + j < releve.premierDifferent)
                        releve.premierDifferent = releve.echantillons + j;
                    ++releve.differents;
                }
            }
        }
        // The observer receives the position of the block's first sample, so it must run before
        // the total is advanced.
        if (apres)
            apres (entree, sortie, releve.echantillons);

        releve.echantillons += m;
        ++releve.blocs;
        if (compteurBlocs != nullptr)
            compteurBlocs->fetch_add (1, std::memory_order_release);
        depuisPause += m;
        if (conduite.pause > 0 && depuisPause >= conduite.pause)
        {
            depuisPause = 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // Waits for the moment the audio played so far would end at the asked speed: at 48000 Hz
        // and speed 4, 96000 samples end 0.5 s after the start. Since each target is counted from
        // the start, a late wake-up does not add to the next one.
        if (conduite.vitesse > 0)
            std::this_thread::sleep_until (debut + std::chrono::microseconds ((long long) (1e6 * (double) releve.echantillons / parSeconde)));
    }
    return releve;
}

//==============================================================================================

Automation::Automation (juce::AudioPluginInstance& instance, std::atomic<long>& compteurBlocs, std::uint32_t graine, bool bypass)
    : compteur (compteurBlocs)
{
    std::vector<juce::AudioProcessorParameter*> parametres;
    for (const char* nom : { "Amount", "Bypass", "Famille", "Cible", "Pente" })
        if (auto* p = hote::parametre (instance, nom); p != nullptr && (bypass || std::strcmp (nom, "Bypass") != 0))
            parametres.push_back (p);
    EXPECT_GE (parametres.size(), 4u);
    auto* interrupteur = hote::parametre (instance, "Bypass");

    fil = std::thread ([this, parametres, interrupteur, &compteurBlocs, graine] {
        std::mt19937 alea (graine); // parameter moves, not a signal
        std::uniform_real_distribution<float> loi (0.0f, 1.0f);
        std::uniform_int_distribution<int> loiParametre (0, (int) parametres.size() - 1);
        // Starting from the present count makes the thread wait for the next block before it moves
        // anything.
        vu.store (compteurBlocs.load());
        while (! arret.load())
        {
            const long maintenant = compteurBlocs.load (std::memory_order_acquire);
            if (maintenant == vu.load())
            {
                std::this_thread::sleep_for (std::chrono::microseconds (50));
                continue;
            }
            // One to three parameters per block, each anywhere in its range; the bypass is a
            // switch, on or off (an LV2 host turns any value but 0 into "off").
            if (! retenue.load())
                for (int k = 1 + (int) (alea() % 3); k > 0; --k)
                {
                    auto* p = parametres[(size_t) loiParametre (alea)];
                    const float v = loi (alea);
                    p->setValueNotifyingHost (p == interrupteur ? (v < 0.5f ? 0.0f : 1.0f) : v);
                    nombre.fetch_add (1);
                }
            // Published only after the changes are made, so whoever sees this count knows that the
            // moves for it are over.
            vu.store (maintenant);
        }
    });
}

Automation::~Automation()
{
    // The thread uses the instance and the block counter by reference, so both must outlive this
    // object; the join ends that use.
    arret.store (true);
    if (fil.joinable())
        fil.join();
}

bool Automation::attendre (long bloc) const
{
    // Polls until the thread has handled the given block count, and gives up with false after 60 s
    // instead of hanging the test.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (vu.load() < bloc)
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (20));
    }
    return true;
}

void Automation::retenir()
{
    // The hold is set before the count moves, so a thread that sees the new count also sees the
    // hold. From 40 the count goes to 41, and the wait ends once the thread has reported 41.
    retenue.store (true);
    // A change decided before the hold may still be under way: once the thread has seen one
    // more count of blocks, or a minute has passed, it is over. The count is moved here only
    // when it stands still, which the caller ensures by holding between two blocks.
    const long bloc = compteur.fetch_add (1) + 1;
    if (! attendre (bloc))
        ADD_FAILURE() << "the automation thread stopped following the blocks";
}

Lecture::Lecture (juce::AudioPluginInstance& i, std::uint32_t graine, double vitesse)
    : instance (i), automation (i, blocs, graine)
{
    // The playing thread uses blocks of random size and bypasses one block in eleven, 0.25 s of
    // audio per pass. Without an asked speed it sleeps 1 ms about every 2048 samples; otherwise
    // the speed alone sets the pace.
    fil = std::thread ([this, graine, vitesse] {
        Bruit bruit (instance.getSampleRate(), true, graine);
        Conduite conduite;
        conduite.taille = 0;
        conduite.pause = vitesse > 0 ? 0 : 2048;
        conduite.vitesse = vitesse;
        conduite.periodeBypass = 11;
        conduite.graine = graine;
        while (! arret.load())
        {
            // A pause is taken only between two passes, never in the middle of a block, and the
            // flag then tells the waiting caller that processing has stopped.
            if (enPause.load())
            {
                suspendu.store (true);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }
            suspendu.store (false);
            const double fs = instance.getSampleRate();
            const auto r = jouer (instance, bruit, (long) (0.25 * fs), conduite, &blocs);
            // A new seed gives the next pass other block sizes; the noise itself simply continues.
            ++conduite.graine;
            nonFinis += r.nonFinis;
            tempsReel += r.tempsReel.total();
            // Counts passes in which at least one sample differed, not the samples themselves.
            corriges += r.differents > 0 ? 1 : 0;
            // The count belongs to this thread, so it must be read here. It is already a running
            // total and is therefore assigned, not added.
            horsNuvel = tempsreel::horsNuvel();
            secondes = secondes + 0.25;
        }
    });
}

Lecture::~Lecture()
{
    arret.store (true);
    fil.join();
}

void Lecture::suspendre()
{
    // Returns once the thread has acknowledged the pause, which can take the rest of a pass. It
    // must be called from another thread, or it would wait for itself.
    enPause.store (true);
    while (! suspendu.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void Lecture::reprendre()
{
    suspendu.store (false);
    enPause.store (false);
}

// Plays noise in slices of one second until the output first differs from the input, and returns
// the position of that sample. The result stays negative when the time limit, or one hour of
// audio, is reached first.
long apprendre (juce::AudioPluginInstance& instance, double frequence, double maximum)
{
    Bruit bruit (frequence, true);
    Conduite conduite;
    conduite.taille = 512;
    conduite.pause = 2048; // the plug-in's worker keeps up with the capture ring
    Releve total;
    const long seconde = (long) frequence;
    // The host cannot see how far the worker is behind, and what overflows its capture ring
    // is not heard. A listen needs 20 s of sound: past 24 s of audio with nothing learned the
    // worker has fallen behind, so the player slows down to 4 times real time, and past 60 s
    // to real time, the pace a plug-in's worker must follow behind any host.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double> (maximum);
    const long plafond = (long) (3600.0 * frequence);
    while (total.premierDifferent < 0 && total.echantillons < plafond && std::chrono::steady_clock::now() < limite)
    {
        const double secondes = (double) total.echantillons / frequence;
        if (secondes >= 24.0)
        {
            // The pace is measured afresh in each slice: at speed 4, one second of audio takes at
            // least 250 ms.
            conduite.pause = 0;
            conduite.vitesse = secondes >= 60.0 ? 1.0 : 4.0;
        }
        total.ajouter (jouer (instance, bruit, seconde, conduite));
    }
    EXPECT_EQ (total.nonFinis, 0);
    return total.premierDifferent;
}

// Sets the two parameters first, then plays slices of 4096 samples, eight blocks of 512, with a 1
// ms sleep after each block. It ends at the first sample that differs and returns its position, or
// a negative value when the time runs out.
long attendreCorrection (juce::AudioPluginInstance& instance, double frequence, double maximum)
{
    hote::regler (instance, "Amount", 100.0f);
    hote::regler (instance, "Bypass", 0.0f);
    Bruit bruit (frequence, true, 77u);
    Conduite conduite;
    conduite.taille = 512;
    conduite.pause = 512;
    Releve total;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double> (maximum);
    while (total.premierDifferent < 0 && std::chrono::steady_clock::now() < limite)
        total.ajouter (jouer (instance, bruit, 4096, conduite));
    EXPECT_EQ (total.nonFinis, 0);
    return total.premierDifferent;
}

void tolererErreursX()
{
    using Gestionnaire = int (*) (void*, void*);
    // Xlib's default handler ends the program on a protocol error; this one ignores it. The
    // library is looked up at run time, so nothing happens where it is absent, and it is never
    // closed, which keeps the handler in force.
    static const bool fait = [] {
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto poser = reinterpret_cast<Gestionnaire (*) (Gestionnaire)> (dlsym (x11, "XSetErrorHandler")))
                poser ([] (void*, void*) { return 0; });
        return true;
    }();
    (void) fait;
}

void pomper (int millisecondes)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (millisecondes);
}

juce::MemoryBlock etat (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock bloc;
    instance.getStateInformation (bloc);
    return bloc;
}

std::unique_ptr<juce::XmlElement> etatNuvel (const juce::MemoryBlock& etatHote)
{
    // The host state wraps the plug-in's own in one of two ways: XML with an IComponent element,
    // or text with a quoted value after a StateString type. Both hold base64 in the form
    // MemoryBlock writes, with the size and a dot in front. The result is null when neither is
    // found or the text does not decode.
    juce::String base64;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (etatHote.getData(), (int) etatHote.getSize()))
    {
        if (auto* composant = xml->getChildByName ("IComponent"))
            base64 = composant->getAllSubText().trim();
    }
    else
    {
        const auto texte = etatHote.toString();
        const auto debut = texte.indexOf (":StateString>");
        if (debut >= 0)
            base64 = texte.substring (texte.indexOfChar (debut, '"') + 1).upToFirstOccurrenceOf ("\"", false, false);
    }
    juce::MemoryBlock donnees;
    if (base64.isEmpty() || ! donnees.fromBase64Encoding (base64))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (donnees.getData(), (int) donnees.getSize());
}

std::unique_ptr<juce::AudioPluginInstance> ouvrir (hote::Format format, double frequence, int canaux)
{
    // The library must be loaded before the ranges are prepared, since they are looked up among
    // the objects present in the process.
    auto instance = hote::charger (format, frequence, tailleMax, canaux);
    tempsreel::preparer();
    return instance;
}

std::vector<int> dispositions (hote::Format format)
{
    if (format == hote::Format::lv2)
        return { 2 }; // an LV2 plug-in has a fixed set of ports: stereo
    return { 1, 2 };
}

void repreparer (juce::AudioPluginInstance& instance, double frequence)
{
    // Resources are released before the rate changes. The rate is also stored in the instance
    // because the player reads it from there to set its pace.
    instance.releaseResources();
    instance.setRateAndBufferSizeDetails (frequence, tailleMax);
    instance.prepareToPlay (frequence, tailleMax);
}
} // namespace batterie
