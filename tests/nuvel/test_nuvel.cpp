// End-to-end tests of the `nuvel` program: it is run as a user runs it, on signals made here,
// and judged by the files it leaves, its report and its exit code.

#include "commun/AideEtat.h"
#include "commun/OutilsNuvel.h"

#include "matcheq/Grille.h"
#include "plugin/Etat.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <cmath>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

using namespace outils;

namespace
{
constexpr double fs = 48000.0;

juce::AudioBuffer<float> silence (int canaux, int longueur)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    b.clear();
    return b;
}

bool contient (const std::string& texte, const std::string& morceau)
{
    return texte.find (morceau) != std::string::npos;
}

juce::var champ (const juce::var& objet, const char* cle, const char* sousCle)
{
    return objet[cle][sousCle];
}

/** A state file around an XML text, wrapped as the framework wraps it: magic, length, text,
    zero byte. */
void ecrireEtat (const std::string& chemin, const std::string& xml)
{
    const juce::MemoryBlock bloc = etat::envelopper (xml);
    ASSERT_TRUE (juce::File (chemin).replaceWithData (bloc.getData(), bloc.getSize()));
}
} // namespace

// A steady 100 Hz tone is a bass by its sound; the same tone named "Kick 01" is a kick by its
// name (the sound does not contradict a kick). The report says which and how.
TEST (Nuvel, ReconnaitAuSonPuisAuNom)
{
    Dossier d;
    ecrire (d.chemin ("ton.wav"), sinus (100.0, 25.0, fs, 2, 0.5f), fs, 24);

    auto x = lancer ({ d.chemin ("ton.wav"), "-o", d.chemin ("a.wav"), "--rapport", d.chemin ("a.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    auto r = rapport (d.chemin ("a.json"));
    EXPECT_EQ ((int) champ (r, "reconnaissance", "famille"), 5);
    EXPECT_EQ (champ (r, "reconnaissance", "source").toString(), "son");
    EXPECT_EQ (champ (r, "reconnaissance", "nom").toString(), juce::String::fromUTF8 (matcheq::nomFamille (5).c_str()));
    EXPECT_TRUE (contient (x.sortie, "Basse / 808 — au son")) << x.sortie;
    EXPECT_GE ((double) champ (r, "ecoute", "secondesApprises"), 20.0);
    EXPECT_EQ ((int) champ (r, "ecoute", "debordements"), 0);

    x = lancer ({ d.chemin ("ton.wav"), "-o", d.chemin ("b.wav"), "--nom", "Kick 01", "--rapport", d.chemin ("b.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    r = rapport (d.chemin ("b.json"));
    EXPECT_EQ ((int) champ (r, "reconnaissance", "famille"), 1);
    EXPECT_EQ (champ (r, "reconnaissance", "source").toString(), "nom");
    EXPECT_EQ (champ (r, "reconnaissance", "nomPiste").toString(), "Kick 01");
    EXPECT_TRUE (contient (x.sortie, "Kick — d'après le nom de la piste « Kick 01 »")) << x.sortie;
}

// The correction brings a track with a resonance closer to the target: the output, listened to
// again by the same engine, deviates less than the input did; and it keeps the input's loudness
// as an independent BS.1770 meter measures it.
TEST (Nuvel, LaSortieEstPlusPresDeLaCibleAuMemeVolume)
{
    Dossier d;
    const auto entree = bruitRoseBosse (22.0, fs, 700.0, 9.0);
    ecrire (d.chemin ("bosse.wav"), entree, fs, 32);

    // A hand-chosen family: both runs then judge the same zone with full confidence.
    auto x = lancer ({ d.chemin ("bosse.wav"), "-o", d.chemin ("corrige.wav"), "--famille", "8", "--amount", "100",
                       "--rapport", d.chemin ("avant.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    const auto avant = rapport (d.chemin ("avant.json"));

    x = lancer ({ d.chemin ("corrige.wav"), "-o", d.chemin ("encore.wav"), "--famille", "8", "--amount", "100",
                  "--rapport", d.chemin ("apres.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    const auto apres = rapport (d.chemin ("apres.json"));

    const double ecartEntree = champ (avant, "ecart", "avant");
    const double ecartSortie = champ (apres, "ecart", "avant");
    EXPECT_GT (ecartEntree, 1.0);
    EXPECT_LT (ecartSortie, 0.7 * ecartEntree) << "entrée " << ecartEntree << " dB, sortie " << ecartSortie << " dB";
    EXPECT_LT ((double) champ (avant, "detail", "apres"), (double) champ (avant, "detail", "avant"));

    const auto sortie = lire (d.chemin ("corrige.wav"));
    EXPECT_NEAR (sonie (sortie.echantillons, fs), sonie (entree, fs), 0.5);
}

// A state saved after learning, loaded by another run, skips the listen and gives the very
// same output, sample for sample.
TEST (Nuvel, DepuisEtatRefaitLaMemeSortie)
{
    Dossier d;
    ecrire (d.chemin ("bosse.wav"), bruitRoseBosse (21.0, fs, 2500.0, -8.0), fs, 24);

    auto x = lancer ({ d.chemin ("bosse.wav"), "-o", d.chemin ("appris.wav"), "--nom", "Lead Vox", "--amount", "120",
                       "--etat", d.chemin ("piste.etat") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    x = lancer ({ d.chemin ("bosse.wav"), "-o", d.chemin ("repris.wav"), "--depuis-etat", d.chemin ("piste.etat"),
                  "--rapport", d.chemin ("repris.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;

    const auto r = rapport (d.chemin ("repris.json"));
    EXPECT_EQ ((double) champ (r, "ecoute", "secondesJouees"), 0.0);
    EXPECT_EQ ((double) champ (r, "reglages", "amount"), 120.0) << "the state carries the Amount";
    EXPECT_EQ ((int) champ (r, "reconnaissance", "famille"), 6);

    const auto a = lire (d.chemin ("appris.wav"));
    const auto b = lire (d.chemin ("repris.wav"));
    ASSERT_EQ (a.echantillons.getNumSamples(), b.echantillons.getNumSamples());
    int differents = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.echantillons.getNumSamples(); ++i)
            differents += a.echantillons.getSample (c, i) != b.echantillons.getSample (c, i);
    EXPECT_EQ (differents, 0);

    // The state also serves another file: its correction is applied without listening to it.
    ecrire (d.chemin ("autre.wav"), sinus (440.0, 2.0, fs, 2, 0.25f), fs, 24);
    x = lancer ({ d.chemin ("autre.wav"), "-o", d.chemin ("autre-corrige.wav"), "--depuis-etat", d.chemin ("piste.etat") });
    EXPECT_EQ (x.code, 0) << x.erreurs;
}

// The output keeps the input's format, rate, channels and bit depth, whatever they are; a file
// shorter than the listen is played in a loop until the listen ends; the editor is drawn.
TEST (Nuvel, GardeLeFormatDeLEntree)
{
    const struct
    {
        const char* nom;
        double frequence;
        int canaux, bits;
        double secondes;
    } cas[] = {
        { "mono16.wav", 44100.0, 1, 16, 21.0 },
        { "stereo32.wav", 48000.0, 2, 32, 21.0 },
        { "court.aiff", 96000.0, 2, 24, 3.0 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Dossier d;
        ecrire (d.chemin (c.nom), sinus (220.0, c.secondes, c.frequence, c.canaux, 0.3f), c.frequence, c.bits);
        const auto sortie = std::string ("sortie") + juce::File (c.nom).getFileExtension().toStdString();
        const auto x = lancer ({ d.chemin (c.nom), "-o", d.chemin (sortie), "--image", d.chemin ("editeur.png"),
                                 "--rapport", d.chemin ("r.json") });
        ASSERT_EQ (x.code, 0) << x.erreurs;

        const auto s = lire (d.chemin (sortie));
        const auto e = lire (d.chemin (c.nom));
        EXPECT_EQ (s.format, e.format);
        EXPECT_EQ (s.frequence, c.frequence);
        EXPECT_EQ (s.echantillons.getNumChannels(), c.canaux);
        EXPECT_EQ (s.bits, c.bits);
        EXPECT_EQ (s.echantillons.getNumSamples(), e.echantillons.getNumSamples());
        EXPECT_GT ((double) champ (rapport (d.chemin ("r.json")), "ecoute", "secondesJouees"), std::min (c.secondes, 20.0));

        const auto image = juce::ImageFileFormat::loadFrom (juce::File (d.chemin ("editeur.png")));
        EXPECT_TRUE (image.isValid());
        EXPECT_GT (image.getWidth(), 100);
        // Only what was asked for is left in the folder: no temporary file.
        std::vector<std::string> attendus { c.nom, "editeur.png", "r.json", sortie };
        std::sort (attendus.begin(), attendus.end());
        EXPECT_EQ (d.fichiers(), attendus);
    }
}

// Each bad input gets its exit code and a French message on stderr, and leaves no output file
// (and no temporary one); an output that existed before is left as it was.
TEST (Nuvel, RefuseLesMauvaisesEntreesSansRienEcrire)
{
    Dossier d;
    ecrire (d.chemin ("bon.wav"), sinus (100.0, 2.0, fs, 2, 0.5f), fs, 24);
    ecrire (d.chemin ("muet.wav"), silence (2, (int) (3 * fs)), fs, 24);
    ecrire (d.chemin ("vide.wav"), silence (2, 0), fs, 24);
    ecrire (d.chemin ("trois.wav"), sinus (100.0, 1.0, fs, 3, 0.5f), fs, 24);
    juce::File (d.chemin ("texte.wav")).replaceWithText ("ceci n'est pas un son");
    juce::File (d.chemin ("ancien.wav")).replaceWithText ("ancienne sortie");
    juce::File (d.chemin ("faux.etat")).replaceWithText ("<NUVEL/>");
    // States the plug-in would not read either: larger than any state, and one whose text the
    // framework would misread (an attribute given twice).
    ecrireEtat (d.chemin ("gros.etat"), "<NUVEL>" + std::string ((size_t) enveloppeEtat::octetsMax, ' ') + "</NUVEL>");
    ecrireEtat (d.chemin ("double.etat"), "<NUVEL><PARAM id=\"famille\" value=\"6\" value=\"-\"/></NUVEL>");
    juce::File (d.chemin ("sous")).createDirectory();
    // A reference long enough to learn from, but for the one sample that is not a number.
    auto nonFini = sinus (100.0, 12.0, fs, 1, 0.5f);
    nonFini.setSample (0, (int) (6 * fs), std::numeric_limits<float>::quiet_NaN());
    ecrire (d.chemin ("nan.wav"), nonFini, fs, 32);

    const auto bon = d.chemin ("bon.wav");
    const auto sortie = d.chemin ("sortie.wav");
    const struct
    {
        std::vector<std::string> arguments;
        int code;
        std::string message;
    } cas[] = {
        { { d.chemin ("absent.wav"), "-o", sortie }, 1, "fichier introuvable" },
        { { d.chemin ("texte.wav"), "-o", sortie }, 1, "format illisible ou non pris en charge" },
        { { d.chemin ("muet.wav"), "-o", sortie }, 1, "aucun son à apprendre" },
        { { d.chemin ("muet.wav"), "-o", d.chemin ("ancien.wav") }, 1, "aucun son à apprendre" },
        { { d.chemin ("vide.wav"), "-o", sortie }, 1, "aucun échantillon" },
        { { d.chemin ("trois.wav"), "-o", sortie }, 1, "mono ou stéréo" },
        { { d.chemin ("sous"), "-o", sortie }, 1, "est un dossier" },
        { { bon, "-o", d.chemin ("nulle/part/sortie.wav") }, 1, "impossible d'écrire" },
        { { bon, "-o", sortie, "--depuis-etat", d.chemin ("faux.etat") }, 1, "n'est pas un état enregistré" },
        { { bon, "-o", sortie, "--depuis-etat", d.chemin ("gros.etat") }, 1, "n'est pas un état enregistré de Nuvel (trop gros)" },
        { { bon, "-o", sortie, "--depuis-etat", d.chemin ("double.etat") }, 1, "n'est pas un état enregistré" },
        { { bon, "-o", bon }, 2, "ne peut pas être le fichier d'entrée" },
        { { bon, "-o", d.chemin ("sous/../bon.wav") }, 2, "ne peut pas être le fichier d'entrée" },
        { { bon, "-o", sortie, "--rapport", bon }, 2, "ne peut pas être le fichier d'entrée" },
        { { bon, "-o", sortie, "--image", sortie }, 2, "visent le même fichier" },
        { { bon, "-o", sortie, "--ab", bon }, 2, "ne peut pas être le fichier d'entrée" },
        { { bon, "-o", sortie, "--ab", sortie }, 2, "visent le même fichier" },
        { { bon, "-o", sortie, "--ab", d.chemin ("ab.aiff") }, 2, "au format de l'entrée" },
        { { bon, "-o", sortie, "--amount", "250" }, 2, "valeur hors bornes pour --amount" },
        { { bon, "-o", sortie, "--pente", "-12" }, 2, "valeur hors bornes pour --pente" },
        { { bon, "-o", sortie, "--famille", "14" }, 2, "valeur hors bornes pour --famille" },
        { { bon, "-o", sortie, "--cible", "Bruit vert" }, 2, "valeur inconnue pour --cible" },
        { { bon, "-o", sortie, "--pente", "raide" }, 2, "valeur illisible pour --pente" },
        { { bon, "-o", sortie, "--bypass", "1" }, 2, "option inconnue : --bypass" },
        { { bon, "-o", sortie, "--nom" }, 2, "il manque la valeur de --nom" },
        { { bon }, 2, "il manque la sortie" },
        { { bon, "-o", d.chemin ("sortie.aiff") }, 2, "au format de l'entrée" },
        { { bon, "-o", sortie, "--reference", d.chemin ("absent.wav") }, 1, "référence : fichier introuvable" },
        { { bon, "-o", sortie, "--reference", d.chemin ("texte.wav") }, 1, "référence : format illisible ou non pris en charge" },
        { { bon, "-o", sortie, "--reference", d.chemin ("sous") }, 1, "référence : « " + d.chemin ("sous") + " » est un dossier" },
        { { bon, "-o", sortie, "--reference", d.chemin ("trois.wav") }, 1, "référence : « " + d.chemin ("trois.wav") + " » a 3 canaux" },
        { { bon, "-o", sortie, "--reference", d.chemin ("vide.wav") }, 1, "référence : « " + d.chemin ("vide.wav") + " » ne contient aucun son" },
        { { bon, "-o", sortie, "--reference", d.chemin ("muet.wav") }, 1, "la référence est silencieuse (« " + d.chemin ("muet.wav") + " »)" },
        { { bon, "-o", sortie, "--reference", bon }, 1, "la référence est trop courte : 1,9 s de son, il en faut au moins 8 (« " + bon + " »)" },
        { { bon, "-o", sortie, "--reference", d.chemin ("nan.wav") }, 1, "la référence contient des échantillons qui ne sont pas des nombres finis" },
        { { bon, "-o", d.chemin ("ancien.wav"), "--reference", d.chemin ("muet.wav") }, 1, "la référence est silencieuse" },
        { { bon, "-o", sortie, "--reference", sortie }, 2, "la sortie ne peut pas être la référence" },
        { { bon, "-o", sortie, "--reference", d.chemin ("muet.wav"), "--rapport", d.chemin ("sous/../muet.wav") }, 2, "le rapport ne peut pas être la référence" },
        { { bon, "-o", sortie, "--reference", d.chemin ("muet.wav"), "--ab", d.chemin ("muet.wav") }, 2, "le fichier avant/après ne peut pas être la référence" },
        { { bon, "-o", sortie, "--reference" }, 2, "il manque la valeur de --reference" },
        { { bon, "-o", sortie, "--reference", bon, "--reference", bon }, 2, "--reference est donnée deux fois" },
        { { "--exemple", sortie, "--reference", bon }, 2, "--exemple s'emploie seul" },
    };

    const auto avant = d.fichiers();
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.message);
        const auto x = lancer (c.arguments);
        EXPECT_EQ (x.code, c.code);
        EXPECT_EQ (x.erreurs.rfind ("nuvel : ", 0), 0u) << x.erreurs;
        EXPECT_TRUE (contient (x.erreurs, c.message)) << x.erreurs;
        EXPECT_EQ (x.sortie, "");
        EXPECT_EQ (d.fichiers(), avant);
    }
    EXPECT_EQ (juce::File (d.chemin ("ancien.wav")).loadFileAsString(), "ancienne sortie");
    EXPECT_EQ (lire (bon).echantillons.getNumSamples(), (int) (2 * fs));
}

// A reference takes the noise target's place: the report names it by its file's name and
// measures the distance to it, the correction differs from the pink target's, is the same on
// every run and after a restore, and a track matched to itself needs no correction. The
// reference is read at its own rate, whatever the track's.
TEST (Nuvel, AccordeAUneReference)
{
    Dossier d;
    const auto piste = d.chemin ("piste.wav");
    ecrire (piste, bruitRoseBosse (21.0, fs, 700.0, 9.0), fs, 24);
    // Another recording, with a dip where the track has none.
    ecrire (d.chemin ("ref.wav"), bruitRoseBosse (12.0, 44100.0, 3000.0, -8.0), 44100.0, 16);
    const std::vector<std::string> reglages { "--famille", "8", "--amount", "100" };
    auto avec = [&] (std::vector<std::string> arguments) {
        arguments.insert (arguments.begin() + 1, reglages.begin(), reglages.end());
        return lancer (arguments);
    };

    auto x = avec ({ piste, "-o", d.chemin ("rose.wav"), "--rapport", d.chemin ("rose.json"), "--etat", d.chemin ("piste.etat") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    EXPECT_TRUE (contient (x.sortie, "  Cible                   Bruit rose, Amount 100 %\n")) << x.sortie;
    const auto rose = rapport (d.chemin ("rose.json"));
    EXPECT_FALSE (rose.hasProperty ("reference"));
    EXPECT_FALSE (rose.hasProperty ("typeCible"));

    x = avec ({ piste, "-o", d.chemin ("a.wav"), "--reference", d.chemin ("ref.wav"), "--rapport", d.chemin ("a.json"),
                "--ab", d.chemin ("ab.wav") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    EXPECT_TRUE (contient (x.sortie, "  Cible                   référence « ref.wav », Amount 100 %\n")) << x.sortie;
    EXPECT_TRUE (contient (x.sortie, "  Écart à la référence    ")) << x.sortie;
    EXPECT_FALSE (contient (x.sortie, "Écart à la pente")) << x.sortie;
    EXPECT_TRUE (contient (x.sortie, "ab.wav : 4 s d'original, 4 s corrigé, tour à tour")) << x.sortie;
    const auto ref = rapport (d.chemin ("a.json"));
    EXPECT_EQ (ref["typeCible"].toString(), "reference");
    EXPECT_EQ (champ (ref, "reference", "nom").toString(), "ref.wav");
    EXPECT_EQ (champ (ref, "reference", "fichier").toString(), juce::String (d.chemin ("ref.wav")));
    EXPECT_GT ((double) champ (ref, "reference", "secondesApprises"), 11.0);

    // The distance is to the reference's line, not the pink one's, and the correction closes it.
    const double ecartAvant = champ (ref, "ecart", "avant"), ecartApres = champ (ref, "ecart", "apres");
    EXPECT_GT (std::abs (ecartAvant - (double) champ (rose, "ecart", "avant")), 0.2);
    EXPECT_LT (ecartApres, ecartAvant);
    auto gains = [] (const juce::var& r) {
        std::vector<double> g;
        for (const auto& cloche : *r["correction"]["cloches"].getArray())
            g.push_back (cloche["gain"]);
        return g;
    };
    const auto gainsRose = gains (rose), gainsRef = gains (ref);
    ASSERT_EQ (gainsRef.size(), gainsRose.size());
    double plusGrandEcart = 0;
    for (size_t k = 0; k < gainsRef.size(); ++k)
        plusGrandEcart = std::max (plusGrandEcart, std::abs (gainsRef[k] - gainsRose[k]));
    EXPECT_GT (plusGrandEcart, 1.0);

    // Twice the same: the output file is the same, byte for byte.
    x = avec ({ piste, "-o", d.chemin ("b.wav"), "--reference", d.chemin ("ref.wav") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    juce::MemoryBlock a, b;
    juce::File (d.chemin ("a.wav")).loadFileAsData (a);
    juce::File (d.chemin ("b.wav")).loadFileAsData (b);
    EXPECT_TRUE (a == b);

    // From the state learned against pink noise, the reference gives the same correction.
    x = avec ({ piste, "-o", d.chemin ("repris.wav"), "--depuis-etat", d.chemin ("piste.etat"), "--reference",
                d.chemin ("ref.wav"), "--rapport", d.chemin ("repris.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    EXPECT_TRUE (contient (x.sortie, "référence « ref.wav »")) << x.sortie;
    EXPECT_EQ (gains (rapport (d.chemin ("repris.json"))), gainsRef);

    // The track as its own reference: every bell stays within a small fraction of a dB.
    x = lancer ({ piste, "-o", d.chemin ("soi.wav"), "--reference", piste, "--rapport", d.chemin ("soi.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    for (double g : gains (rapport (d.chemin ("soi.json"))))
        EXPECT_LT (std::abs (g), 0.1);
}

// The options of the parameters come from the processor's own layout: --help shows their IDs,
// ranges and defaults, and a choice is also taken by its name.
TEST (Nuvel, AideEtChoixParNom)
{
    auto x = lancer ({ "--help" });
    ASSERT_EQ (x.code, 0);
    for (const char* morceau : { "--amount PCT", "de 0 à 200 %", "--famille N|NOM", "5 Basse / 808", "--cible N|NOM",
                                 "--pente DB", "de −9 à 3 dB/oct, par pas de 0,5" })
        EXPECT_TRUE (contient (x.sortie, morceau)) << morceau;

    Dossier d;
    ecrire (d.chemin ("ton.wav"), sinus (100.0, 21.0, fs, 1, 0.5f), fs, 24);
    x = lancer ({ d.chemin ("ton.wav"), "-o", d.chemin ("s.wav"), "--famille", "kick", "--cible", "Pente libre",
                  "--pente=-4,5", "--rapport", d.chemin ("r.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    const auto r = rapport (d.chemin ("r.json"));
    EXPECT_EQ ((int) champ (r, "reglages", "famille"), 1);
    EXPECT_EQ ((int) champ (r, "reglages", "cible"), 3);
    EXPECT_EQ ((double) champ (r, "reglages", "pente"), -4.5);
    EXPECT_EQ ((int) champ (r, "familleUtilisee", "famille"), 1);
}

// Interrupted while it works (Ctrl-C), the program leaves neither its output nor its temporary file.
TEST (Nuvel, InterrompuNeLaisseRien)
{
    Dossier d;
    ecrire (d.chemin ("long.wav"), bruitRoseBosse (150.0, fs, 1000.0, 6.0), fs, 16);
    const auto entree = d.chemin ("long.wav"), sortie = d.chemin ("sortie.wav");

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int nul = ::open ("/dev/null", O_RDWR);
        ::dup2 (nul, 1);
        ::dup2 (nul, 2);
        ::execl (NUVEL_BINAIRE, NUVEL_BINAIRE, entree.c_str(), "-o", sortie.c_str(), (char*) nullptr);
        ::_exit (127);
    }
    // Once the temporary output exists the run is under way.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (d.fichiers().size() < 2 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    const bool enCours = d.fichiers().size() >= 2;
    ::kill (pid, SIGINT);
    int statut = 0;
    ::waitpid (pid, &statut, 0);

    EXPECT_TRUE (enCours) << "the temporary output never appeared: the interruption came before the work";
    EXPECT_TRUE (WIFSIGNALED (statut) && WTERMSIG (statut) == SIGINT);
    EXPECT_EQ (d.fichiers(), (std::vector<std::string> { "long.wav" }));
}

// The built-in example is the same on every run, byte for byte: 24 s of stereo at 48 kHz, 24 bits,
// peaking just under full scale.
TEST (Nuvel, ExempleToujoursLeMeme)
{
    Dossier d;
    ASSERT_EQ (lancer ({ "--exemple", d.chemin ("a.wav") }).code, 0);
    ASSERT_EQ (lancer ({ "--exemple", d.chemin ("b.wav") }).code, 0);

    juce::MemoryBlock a, b;
    juce::File (d.chemin ("a.wav")).loadFileAsData (a);
    juce::File (d.chemin ("b.wav")).loadFileAsData (b);
    EXPECT_TRUE (a == b);

    const auto s = lire (d.chemin ("a.wav"));
    EXPECT_EQ (s.frequence, fs);
    EXPECT_EQ (s.bits, 24);
    EXPECT_EQ (s.echantillons.getNumChannels(), 2);
    EXPECT_EQ (s.echantillons.getNumSamples(), (int) (24 * fs));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (s.echantillons.getMagnitude (0, s.echantillons.getNumSamples())), -1.0f, 0.05f);
}

// The built-in example has a fault the correction plainly takes out at Amount 100 %, and the
// before/after file alternates 4 s of the example and 4 s of the correction, the corrected turns
// brought to the example's loudness.
TEST (Nuvel, ExempleCorrigeNettementEtAvantApres)
{
    Dossier d;
    ASSERT_EQ (lancer ({ "--exemple", d.chemin ("exemple.wav") }).code, 0);
    const auto x = lancer ({ d.chemin ("exemple.wav"), "-o", d.chemin ("corrige.wav"), "--nom", "Mix démo", "--amount", "100",
                             "--ab", d.chemin ("ab.wav"), "--rapport", d.chemin ("r.json") });
    ASSERT_EQ (x.code, 0) << x.erreurs;
    EXPECT_TRUE (contient (x.sortie, "ab.wav : 4 s d'original, 4 s corrigé, tour à tour")) << x.sortie;

    const auto r = rapport (d.chemin ("r.json"));
    const double ecartAvant = champ (r, "ecart", "avant"), ecartApres = champ (r, "ecart", "apres");
    const double detailAvant = champ (r, "detail", "avant"), detailApres = champ (r, "detail", "apres");
    EXPECT_GT (ecartAvant, 3.0);
    EXPECT_LT (ecartApres, 0.6 * ecartAvant) << ecartAvant << " → " << ecartApres << " dB";
    EXPECT_LT (detailApres, 0.6 * detailAvant) << detailAvant << " → " << detailApres << " dB";

    const auto original = lire (d.chemin ("exemple.wav"));
    const auto corrige = lire (d.chemin ("corrige.wav"));
    const auto ab = lire (d.chemin ("ab.wav"));
    ASSERT_EQ (ab.echantillons.getNumSamples(), original.echantillons.getNumSamples());
    EXPECT_EQ (ab.echantillons.getNumChannels(), 2);
    EXPECT_EQ (ab.bits, original.bits);

    const float gain = juce::Decibels::decibelsToGain ((float) ((double) champ (r, "sonie", "entree")
                                                                - (double) champ (r, "sonie", "sortie")));
    const float lsb = 1.0f / 8388608.0f;
    // Away from the crossfades: turns 0, 2, 4 are the example, turns 1, 3, 5 the correction
    // (to the report's rounding of the loudness, 0.001 LU, in the gain).
    for (int tour = 0; tour < 6; ++tour)
    {
        SCOPED_TRACE (tour);
        const auto& attendu = tour % 2 == 0 ? original : corrige;
        const float g = tour % 2 == 0 ? 1.0f : gain;
        float pire = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = (int) ((tour * 4 + 0.02) * fs); i < (int) ((tour + 1) * 4 * fs); ++i)
            {
                const float y = g * attendu.echantillons.getSample (c, i);
                pire = std::max (pire, std::abs (ab.echantillons.getSample (c, i) - y) - 2e-4f * std::abs (y));
            }
        EXPECT_LE (pire, 2 * lsb);
    }
    EXPECT_NEAR (sonie (ab.echantillons, fs), sonie (original.echantillons, fs), 0.2);
}
