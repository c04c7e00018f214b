#include "commun/AideEditeur.h"
#include "editor/PluginEditor.h"
#include "editor/VueSpectre.h"
#include "plugin/CompatJuce.h"
#include "plugin/Parametres.h"
#include "plugin/TexteUtf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A reference recording picked in the editor, through the button or by dropping a file: read
// and learned on the loader's thread, put in force by the refresh tick, refused with its
// reason, removed again; the controls it adds, from the keyboard and for a screen reader.

namespace
{
using Contenu = MatchEditor::Contenu;
using textes::utf8;

/** A mono 16-bit WAV of `secondes` at 48 kHz in `dossier`: steady noise, or digital silence. */
juce::File ecrireWav (const juce::File& dossier, const char* nom, double secondes, bool silence)
{
    const auto fichier = dossier.getChildFile (nom);
    const int n = (int) (secondes * 48000.0);
    juce::AudioBuffer<float> son (1, n);
    juce::Random hasard (34);
    for (int i = 0; i < n; ++i)
        son.setSample (0, i, silence ? 0.0f : 0.25f * (2.0f * hasard.nextFloat() - 1.0f));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> flux = fichier.createOutputStream();
    auto ecrivain = compat::ecrivain (wav, flux, 48000.0, 1, 16, {});
    EXPECT_NE (ecrivain, nullptr);
    if (ecrivain != nullptr)
        ecrivain->writeFromAudioSampleBuffer (son, 0, n);
    return fichier;
}

struct EditeurReference : ::testing::Test
{
    juce::TemporaryFile temporaire;
    juce::File dossier = temporaire.getFile();
    juce::File valide, muet;
    MatchProcessor processeur;
    std::unique_ptr<MatchEditor> editeur = std::make_unique<MatchEditor> (processeur);
    Contenu& c = editeur->interieur();

    EditeurReference()
    {
        dossier.createDirectory();
        valide = ecrireWav (dossier, "ref.wav", 12.0, false);
        muet = ecrireWav (dossier, "muet.wav", 12.0, true);
    }

    ~EditeurReference() override
    {
        editeur.reset();
        dossier.deleteRecursively();
    }

    [[nodiscard]] matcheq::Reference enVigueur() const { return processeur.lectureMoteur().profilEnVigueur().reference; }

    /** The file chooser answers `fichier` as soon as it is opened. */
    void repondre (const juce::File& fichier)
    {
        c.choisirFichier = [fichier] (std::function<void (const juce::File&)> suite) { suite (fichier); };
    }

    /** Waits (the editor's own timer ticking) until the loader has handed its result over. */
    bool attendreFin()
    {
        return aide::pomperJusqua ([&] { return ! c.chargement.enCours(); }, 60000);
    }
};

TEST_F (EditeurReference, BoutonEtDepotMettentLaReferenceEnPlaceOuLaRefusent)
{
    const struct
    {
        const char* quoi;
        bool depot;   ///< dropped on the editor, else picked through the button
        bool silence; ///< the silent file, else the valid one
    } cas[] = {
        { "bouton, son", false, false },
        { "dépôt, son", true, false },
        { "bouton, silence", false, true },
        { "dépôt, silence", true, true },
    };
    for (const auto& k : cas)
    {
        SCOPED_TRACE (k.quoi);
        processeur.choisirReference (matcheq::Reference {});
        c.tic();
        const float cible = aide::valeur (processeur, ids::cible);
        const auto& fichier = k.silence ? muet : valide;
        const auto nom = fichier.getFileName();

        if (k.depot)
        {
            EXPECT_TRUE (c.isInterestedInFileDrag ({ fichier.getFullPathName() }));
            c.filesDropped ({ dossier.getChildFile ("notes.txt").getFullPathName(), fichier.getFullPathName() }, 10, 10);
            // The status says at once what is being learned.
            EXPECT_TRUE (c.chargement.enCours());
            EXPECT_EQ (c.texteEtat, utf8 ("J'APPRENDS LA RÉFÉRENCE… « ") + nom + utf8 (" »"));
        }
        else
        {
            repondre (fichier);
            c.boutonReference.triggerClick();
            ASSERT_TRUE (aide::pomperJusqua ([&] { return c.chargement.enCours() || enVigueur().presente || c.texteDetail.contains (nom); }, 30000));
        }
        ASSERT_TRUE (attendreFin());
        c.tic();

        if (! k.silence)
        {
            ASSERT_TRUE (enVigueur().presente);
            EXPECT_EQ (enVigueur().nom, "ref.wav");
            EXPECT_GE (enVigueur().secondes, 8.0);
            EXPECT_TRUE (c.vue.instantane.appris.reference.presente);
            EXPECT_EQ (c.texteReference, utf8 ("référence : « ref.wav »"));
            EXPECT_EQ (texteVisee (c.vue.instantane.appris), utf8 ("visé : référence « ref.wav »"));
            EXPECT_TRUE (c.boutonRetirer.isVisible());
            // The noise list is set aside, not changed.
            EXPECT_EQ (c.legendeCible, utf8 ("écarté par la référence"));
            EXPECT_NEAR (c.listeCible.getAlpha(), 0.5f, 0.003f);
            EXPECT_EQ (c.listeCible.getNumItems(), 4);
        }
        else
        {
            EXPECT_FALSE (enVigueur().presente);
            EXPECT_EQ (c.texteEtat, utf8 ("RÉFÉRENCE REFUSÉE · rien n'a changé"));
            EXPECT_EQ (c.texteDetail, utf8 ("« muet.wav » : la référence est silencieuse. La courbe garde sa cible d'avant."));
            EXPECT_TRUE (c.texteReference.isEmpty());
            EXPECT_TRUE (c.legendeCible.isEmpty());
            EXPECT_FALSE (c.boutonRetirer.isVisible());
            EXPECT_EQ (c.listeCible.getAlpha(), 1.0f);
        }
        EXPECT_EQ (aide::valeur (processeur, ids::cible), cible);
    }
}

TEST_F (EditeurReference, UnRefusGardeLaReferenceDejaEnPlace)
{
    c.filesDropped ({ valide.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    ASSERT_TRUE (enVigueur().presente);
    const auto avant = enVigueur();

    c.filesDropped ({ muet.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    c.tic();
    EXPECT_EQ (c.texteEtat, utf8 ("RÉFÉRENCE REFUSÉE · rien n'a changé"));
    EXPECT_TRUE (enVigueur().presente);
    EXPECT_EQ (enVigueur().nom, avant.nom);
    EXPECT_EQ (enVigueur().spectre, avant.spectre);
}

TEST_F (EditeurReference, UnProjetRestaurePendantLApprentissageGardeLeSien)
{
    // The host restores a project while the reference is learned: the learned reference was
    // chosen for the project before, and is dropped.
    juce::MemoryBlock etat;
    processeur.getStateInformation (etat);
    c.filesDropped ({ valide.getFullPathName() }, 0, 0);
    processeur.setStateInformation (etat.getData(), (int) etat.getSize());
    ASSERT_TRUE (attendreFin());
    EXPECT_FALSE (enVigueur().presente);

    // Learned again afterwards, it is put in force.
    c.filesDropped ({ valide.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    EXPECT_TRUE (enVigueur().presente);
}

TEST_F (EditeurReference, SeulsLesFichiersAudioSontProposes)
{
    EXPECT_TRUE (c.chargement.motifs().contains ("*.wav"));
    EXPECT_TRUE (c.chargement.motifs().contains ("*.aif"));
    EXPECT_TRUE (c.isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/b.WAV" }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/b.pdf" }));
    EXPECT_FALSE (c.isInterestedInFileDrag ({ dossier.getFullPathName() }));

    // A file that claims to be audio but is not is refused with a reason.
    const auto faux = dossier.getChildFile ("faux.wav");
    faux.replaceWithText ("pas du son");
    c.filesDropped ({ faux.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    c.tic();
    EXPECT_EQ (c.texteEtat, utf8 ("RÉFÉRENCE REFUSÉE · rien n'a changé"));
    EXPECT_TRUE (c.texteDetail.contains (utf8 ("le fichier n'est pas un son que je sais lire")));
    EXPECT_FALSE (enVigueur().presente);
}

TEST_F (EditeurReference, RetirerRevientAuBruitVise)
{
    aide::poser (processeur, ids::cible, 2.0f);
    c.filesDropped ({ valide.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    c.tic();
    ASSERT_TRUE (c.boutonRetirer.isVisible());

    // From the keyboard: Space on the ✕.
    EXPECT_TRUE (c.boutonRetirer.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_TRUE (aide::pomperJusqua ([&] { return ! enVigueur().presente; }, 30000));
    c.tic();
    EXPECT_FALSE (c.vue.instantane.appris.reference.presente);
    EXPECT_FALSE (c.boutonRetirer.isVisible());
    EXPECT_TRUE (c.texteReference.isEmpty());
    EXPECT_TRUE (c.legendeCible.isEmpty());
    EXPECT_EQ (c.listeCible.getAlpha(), 1.0f);
    EXPECT_EQ (aide::valeur (processeur, ids::cible), 2.0f);
    // The noise target names the line again (which one, the worker's next design says).
    EXPECT_TRUE (texteVisee (c.vue.instantane.appris).startsWith (utf8 ("visé : bruit ")));
}

TEST_F (EditeurReference, ClavierEtLecteurDEcran)
{
    // Both buttons take the keyboard focus and sit in the content's focus order.
    for (auto* bouton : { &c.boutonReference, &c.boutonRetirer })
        EXPECT_TRUE (bouton->getWantsKeyboardFocus());
    c.filesDropped ({ valide.getFullPathName() }, 0, 0);
    ASSERT_TRUE (attendreFin());
    c.tic();
    const auto ordre = c.createKeyboardFocusTraverser()->getAllComponents (&c);
    EXPECT_NE (std::find (ordre.begin(), ordre.end(), &c.boutonReference), ordre.end());
    EXPECT_NE (std::find (ordre.begin(), ordre.end(), &c.boutonRetirer), ordre.end());

    // Space and Return press the button, with no modifier held.
    int clics = 0;
    c.choisirFichier = [&] (std::function<void (const juce::File&)>) { ++clics; };
    const struct
    {
        juce::KeyPress touche;
        bool presse;
    } touches[] = {
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress ('r'), false },
    };
    for (const auto& t : touches)
    {
        const int avant = clics;
        EXPECT_EQ (c.boutonReference.keyPressed (t.touche), t.presse) << t.touche.getTextDescription();
        aide::viderFile();
        EXPECT_EQ (clics, avant + (t.presse ? 1 : 0)) << t.touche.getTextDescription();
    }

    // A screen reader reads a button, its title, the reference's name and the tooltip.
    const auto accesReference = c.boutonReference.createAccessibilityHandler();
    ASSERT_NE (accesReference, nullptr);
    EXPECT_EQ (accesReference->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (accesReference->getTitle(), utf8 ("Choisir une référence"));
    EXPECT_EQ (accesReference->getDescription(), utf8 ("Référence en place : « ref.wav »"));
    EXPECT_EQ (accesReference->getHelp(), c.boutonReference.getTooltip());
    const auto accesRetirer = c.boutonRetirer.createAccessibilityHandler();
    ASSERT_NE (accesRetirer, nullptr);
    EXPECT_EQ (accesRetirer->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (accesRetirer->getTitle(), utf8 ("Retirer la référence"));
    EXPECT_EQ (accesRetirer->getDescription(), utf8 ("« ref.wav »"));

    // Its press action removes the reference; the description follows.
    ASSERT_TRUE (accesRetirer->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (aide::pomperJusqua ([&] { return ! enVigueur().presente; }, 30000));
    c.tic();
    EXPECT_EQ (accesReference->getDescription(), utf8 ("Aucune référence : la courbe vise le bruit de la liste"));
}

TEST_F (EditeurReference, FermerPendantLApprentissage)
{
    // A longer file, closed at once: the loader's thread stops with the editor and nothing
    // reaches the processor, which lives on.
    const auto long_ = ecrireWav (dossier, "long.wav", 120.0, false);
    c.filesDropped ({ long_.getFullPathName() }, 0, 0);
    editeur.reset();
    EXPECT_FALSE (enVigueur().presente);
    editeur = std::make_unique<MatchEditor> (processeur);
    EXPECT_FALSE (editeur->interieur().chargement.enCours());
}

TEST (LegendeVisee, BruitOuReference)
{
    matcheq::Appris a;
    const struct
    {
        int cible;
        const char* reference;
        const char* texte;
    } cas[] = {
        { 0, nullptr, "visé : bruit rose" },
        { 1, nullptr, "visé : bruit blanc" },
        { 3, nullptr, "visé : pente libre" },
        { 9, nullptr, "visé : pente libre" },
        { 1, "ref.wav", "visé : référence « ref.wav »" },
        { 0, "Un nom de fichier vraiment très long.wav", "visé : référence « Un nom de fichier vraim… »" },
    };
    for (const auto& k : cas)
    {
        a.cible = k.cible;
        a.reference.presente = k.reference != nullptr;
        a.reference.nom = k.reference != nullptr ? k.reference : "";
        EXPECT_EQ (texteVisee (a), utf8 (k.texte)) << k.texte;
    }
}
} // namespace
