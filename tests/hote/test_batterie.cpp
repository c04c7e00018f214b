// The validation battery, part one: every sample rate, block size and channel layout the host
// may use, with processBlockBypassed interleaved, resets between blocks, prepare/release cycles
// and every parameter automated from another thread, through the built VST3 and LV2.

#include "Batterie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using hote::Format;
using namespace batterie;

namespace
{
class Batterie : public ::testing::TestWithParam<Format>
{
};

/** The player's way through one configuration: a block size, with a reset now and then
    (every few thousand samples, as a host does on a transport jump) and every fifth block
    bypassed by the host. */
Conduite conduitePour (int taille, std::uint32_t graine)
{
    Conduite c;
    c.taille = taille;
    c.periodeBypass = 5;
    c.periodeReset = std::max (7, 8192 / std::max (taille, 1024));
    c.graine = graine;
    return c;
}

/** Enough audio for several glides (30 ms) and chunk boundaries; blocks of one to three
    samples cost a call each, so they play a shorter stretch. */
long longueurPour (int taille, double frequence)
{
    const double secondes = taille > 0 && taille <= 3 ? 0.06 : 0.2;
    return std::max<long> (duree (secondes, frequence), 6L * (taille > 0 ? taille : tailleMax));
}

std::string nomTaille (int taille)
{
    return taille > 0 ? std::to_string (taille) : std::string ("random");
}

/** Plays every block size at every sample rate through one instance (released and prepared
    again for each rate), with the parameters automated throughout; checks each configuration
    with `verifier` and returns the whole. With `correction`, each preparation must bring the
    learned correction back before the automation starts. The player sleeps a little now and
    then, so that the plug-in's worker runs alongside as it does behind a real host.

    Each configuration opens on a short stretch at Amount 100 % with the bypass off (the
    automation held meanwhile), so that whatever the automation left, the correction when
    there is one is heard in every configuration. Then the automation runs free; every fourth
    block the player waits for it to have made its changes for the blocks so far, so that
    however the threads are scheduled it moves the parameters at least that often. */
template <typename Verification>
Releve balayer (juce::AudioPluginInstance& instance, int canaux, bool correction, Verification&& verifier)
{
    Releve total;
    std::uint32_t graine = 1;
    long changements = 0, attendus = 0;
    for (double frequence : frequences)
    {
        repreparer (instance, frequence);
        if (correction)
        {
            EXPECT_GE (attendreCorrection (instance, frequence), 0)
                << canaux << " ch, " << frequence << " Hz: the learned correction did not come back after a prepare";
        }

        std::atomic<long> blocs { 0 };
        Automation automation (instance, blocs, graine + 99u * (std::uint32_t) canaux);
        const Observateur suivre = [&] (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>&, long) {
            // Called between two blocks, before this one is counted: the count stands still.
            const long vus = blocs.load();
            if (vus > 0 && vus % 4 == 0)
            {
                EXPECT_TRUE (automation.attendre (vus)) << "the automation thread stopped following the blocks";
                ++attendus;
            }
        };
        Bruit bruit (frequence, false, graine);
        for (int taille : tailles)
        {
            auto conduite = conduitePour (taille, ++graine);
            conduite.pause = 2048;

            automation.retenir();
            hote::regler (instance, "Amount", 100.0f);
            hote::regler (instance, "Bypass", 0.0f);
            const long ouverture = std::max<long> ((long) (0.02 * frequence), 2L * (taille > 0 ? taille : tailleMax));
            auto releve = jouer (instance, bruit, ouverture, conduite, &blocs);
            automation.relacher();

            ++conduite.graine;
            releve.ajouter (jouer (instance, bruit, longueurPour (taille, frequence), conduite, &blocs, suivre));
            verifier (releve, frequence, taille);
            total.ajouter (releve);
        }
        changements += automation.changements();
    }
    EXPECT_GT (attendus, 0);
    EXPECT_GE (changements, attendus) << "the parameters barely moved";
    return total;
}

void rapporter (const char* quoi, Format format, int canaux, const Releve& total)
{
    std::printf ("%s %s %d ch: %ld blocks, %ld samples, %ld calls of JUCE's wrapper and hosting on the audio thread (not Nuvel's)\n",
                 quoi, hote::nomFormat (format), canaux, total.blocs, total.echantillons, tempsreel::horsNuvel());
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Hote, Batterie, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& cas) { return std::string (hote::nomFormat (cas.param)); });

TEST_P (Batterie, LeControleTempsReelVoitLeCodeDuPlugin)
{
    if (! controle::actif())
        GTEST_SKIP() << "the sanitizer owns the allocation functions in this build";
    auto instance = ouvrir (GetParam(), 48000.0, 2);
    ASSERT_NE (instance, nullptr);

    // Saving the state builds XML and takes the engine's mutex in Nuvel's code: the narrowed
    // count must see both.
    juce::MemoryBlock bloc;
    tempsreel::armer();
    instance->getStateInformation (bloc);
    const auto sauvegarde = tempsreel::desarmer();
    EXPECT_GT (sauvegarde.allocations, 0);
    EXPECT_GT (sauvegarde.blocages, 0);

    // A block through the wrapper: JUCE's own calls are seen, and set apart.
    const long avant = tempsreel::horsNuvel();
    Bruit bruit (48000.0);
    const auto releve = jouer (*instance, bruit, 512 * 8, Conduite {});
    EXPECT_EQ (releve.tempsReel.total(), 0);
    EXPECT_GT (tempsreel::horsNuvel(), avant) << "the wrappers take locks on every block: the stack walk should see them";
}

TEST_P (Batterie, InstanceFraicheIntacteDansToutesLesConfigurations)
{
    for (int canaux : dispositions (GetParam()))
    {
        auto instance = ouvrir (GetParam(), frequences[0], canaux);
        ASSERT_NE (instance, nullptr);
        const auto total = balayer (*instance, canaux, false, [&] (const Releve& r, double frequence, int taille) {
            const auto ou = std::to_string (canaux) + " ch, " + std::to_string ((int) frequence) + " Hz, blocks of " + nomTaille (taille);
            EXPECT_EQ (r.nonFinis, 0) << ou;
            // Nothing learned: the audio passes bit for bit, whatever the parameters, the bypass and the resets.
            EXPECT_EQ (r.differents, 0) << ou << ", first at " << r.premierDifferent;
            EXPECT_EQ (r.tempsReel.total(), 0) << ou << ": " << r.tempsReel.allocations << " allocations, "
                                               << r.tempsReel.liberations << " frees, " << r.tempsReel.blocages << " locks in Nuvel's code";
        });
        rapporter ("fresh", GetParam(), canaux, total);
    }
}

TEST_P (Batterie, AvecUneCorrectionDansToutesLesConfigurations)
{
    // A correction learned through the host, then loaded into instances of every layout.
    juce::MemoryBlock appris;
    {
        auto eleve = ouvrir (GetParam(), 48000.0, 2);
        ASSERT_NE (eleve, nullptr);
        ASSERT_GE (apprendre (*eleve, 48000.0), 0) << "the plug-in never applied a correction";
        appris = etat (*eleve);
    }

    for (int canaux : dispositions (GetParam()))
    {
        auto instance = ouvrir (GetParam(), frequences[0], canaux);
        ASSERT_NE (instance, nullptr);
        instance->setStateInformation (appris.getData(), (int) appris.getSize());
        long corriges = 0;
        const auto total = balayer (*instance, canaux, true, [&] (const Releve& r, double frequence, int taille) {
            const auto ou = std::to_string (canaux) + " ch, " + std::to_string ((int) frequence) + " Hz, blocks of " + nomTaille (taille);
            EXPECT_EQ (r.nonFinis, 0) << ou;
            EXPECT_EQ (r.tempsReel.total(), 0) << ou << ": " << r.tempsReel.allocations << " allocations, "
                                               << r.tempsReel.liberations << " frees, " << r.tempsReel.blocages << " locks in Nuvel's code";
            corriges += r.differents > 0 ? 1 : 0;
        });
        // The correction was running in every configuration (at least while it opened at 100 %).
        EXPECT_EQ (corriges, (long) (std::size (frequences) * std::size (tailles))) << canaux << " ch";
        rapporter ("corrected", GetParam(), canaux, total);
    }
}

namespace
{
/** What a careless host or a broken track may send: full-scale square waves, DC at full
    scale, denormal numbers, digital silence, and (when `nonFinis`) bursts of NaN and infinity
    inside noise. Knows where its non-finite samples are. */
class Extremes final : public Source
{
public:
    explicit Extremes (bool nonFinis) : avecNonFinis (nonFinis) {}

    static constexpr long longueur = 96000;

    float operator() (int canal) noexcept override
    {
        const long n = position;
        if (canal == 1)
            ++position;
        if (n < 12000)
            return (n / 96) % 2 == 0 ? 1.0f : -1.0f; // 250 Hz square, full scale
        if (n < 24000)
            return canal == 0 ? 1.0f : -1.0f; // DC at full scale
        if (n < 36000)
            return (n % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f; // denormals
        if (n < 48000)
            return 0.0f; // digital silence
        if (avecNonFinis && estNonFini (n))
            return n < 70000 ? std::numeric_limits<float>::quiet_NaN()
                             : (canal == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
        return bruit (canal);
    }

    /** Three bursts: 7 NaN, 1 NaN, 5 infinities. */
    static bool estNonFini (long n) noexcept
    {
        return (n >= 60000 && n < 60007) || n == 65432 || (n >= 80000 && n < 80005);
    }

    /** Whether a non-finite output sample at n is allowed: it may spoil the rest of the
        32-sample chunk of a non-finite input sample, never more. */
    static bool toleree (long n) noexcept
    {
        for (long k = n; k > n - 32 && k >= 0; --k)
            if (estNonFini (k))
                return true;
        return false;
    }

private:
    bool avecNonFinis;
    long position = 0;
    Bruit bruit { 48000.0, true, 11u };
};
} // namespace

TEST_P (Batterie, EntreesExtremesAvecUneCorrectionAFond)
{
    auto instance = ouvrir (GetParam(), 48000.0, 2);
    ASSERT_NE (instance, nullptr);
    ASSERT_GE (apprendre (*instance, 48000.0), 0);
    hote::regler (*instance, "Amount", 200.0f);
    attendreCorrection (*instance, 48000.0);
    hote::regler (*instance, "Amount", 200.0f);

    // JUCE's LV2 wrapper asserts on NaN input in debug builds: the non-finite bursts go
    // through VST3 only.
    const bool nonFinis = GetParam() == Format::vst3;
    for (int taille : { 3, 64, 512, 0 })
    {
        Extremes source (nonFinis);
        Conduite conduite;
        conduite.taille = taille;
        conduite.graine = (std::uint32_t) taille + 5u;
        long hors = 0, premier = -1;
        const auto releve = jouer (*instance, source, Extremes::longueur, conduite, nullptr,
                                   [&] (const juce::AudioBuffer<float>&, const juce::AudioBuffer<float>& sortie, long position) {
                                       for (int c = 0; c < sortie.getNumChannels(); ++c)
                                           for (int j = 0; j < sortie.getNumSamples(); ++j)
                                               if (! std::isfinite (sortie.getSample (c, j)) && ! Extremes::toleree (position + j))
                                               {
                                                   ++hors;
                                                   if (premier < 0)
                                                       premier = position + j;
                                               }
                                   });
        EXPECT_EQ (hors, 0) << "blocks of " << nomTaille (taille) << ": non-finite output from sample " << premier;
        EXPECT_GT (releve.differents, 0) << "blocks of " << nomTaille (taille) << ": the correction is not running";
        EXPECT_EQ (releve.tempsReel.total(), 0);
    }
}

// The real-time check knows Nuvel's functions by their names: every class that the plug-in's
// headers declare must be among them, so that a class renamed or added cannot narrow the check
// unseen.
TEST (ControleTempsReel, ConnaitChaqueClasseDuPlugin)
{
    const juce::File racine (NUVEL_SOURCES);
    int classes = 0;
    for (const char* dossier : { "plugin", "editor", "theme" })
        for (const auto& entete : racine.getChildFile (dossier).findChildFiles (juce::File::findFiles, false, "*.h"))
        {
            juce::StringArray lignes;
            entete.readLines (lignes);
            juce::String espace; // the namespace open at this line, "" at file scope
            for (const auto& ligne : lignes)
            {
                if (ligne.startsWith ("namespace ") && ! ligne.trimEnd().endsWith (";"))
                    espace = ligne.fromFirstOccurrenceOf ("namespace ", false, false).trim() + "::";
                else if (ligne.startsWith ("} // namespace"))
                    espace = {};
                else if (ligne.startsWith ("class ") && ! ligne.trimEnd().endsWith (";"))
                {
                    const auto nom = espace + ligne.fromFirstOccurrenceOf ("class ", false, false).upToFirstOccurrenceOf (" ", false, false);
                    ++classes;
                    EXPECT_TRUE (tempsreel::estDeNuvel (("void " + nom + "::f()").toRawUTF8())) << entete.getFileName() << " : " << nom;
                }
            }
        }
    EXPECT_GE (classes, 10); // the headers were found and read
}
