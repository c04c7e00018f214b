#include "commun/AccesMoteur.h"
#include "commun/AccesProcesseur.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "plugin/Parametres.h"

#include <gtest/gtest.h>

// The status, instrument and detail lines, rule by rule. The content component is built on a
// real processor; each case writes the view record and the engine's listening flag by hand
// and reads back what `textes` decided.

namespace
{
// The expected lines hold accents, dots and guillemets; juce::String must be told that these bytes
// are UTF-8.
juce::String u8 (const char* texte)
{
    return juce::String::fromUTF8 (texte);
}

class Textes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The palette pointer is global and outlives the fixture. Without this reset, the test
        // that selects CLAIR would change the colours seen by whichever test runs next.
        paletteActuelle = &SOMBRE;
        choisirFamille (0);
    }

    void choisirFamille (int index)
    {
        auto* p = &processeur.parametre (ids::famille);
        p->setValueNotifyingHost (p->convertTo0to1 ((float) index));
    }

    /** A learned profile, recognised from the sound unless a case says otherwise. */
    void profil (int familleUtilisee, double confiance)
    {
        // Writes into the current view, so it must be called after the view is reset, and a case
        // that wants another source or name must set it after this call.
        auto& inst = contenu.vue.instantane;
        inst.appris.appris = true;
        inst.appris.source = matcheq::sources::son;
        inst.appris.secondes = 20.0;
        inst.familleUtilisee = familleUtilisee;
        inst.confianceUtilisee = confiance;
    }

    // Declared before the content component, which is built on it: members are destroyed in
    // reverse order, so the processor outlives its user.
    MatchProcessor processeur;
    MatchEditor::Contenu contenu { processeur };
};
} // namespace

TEST_F (Textes, LigneDEtatSelonLaTable)
{
    using Couleur = juce::Colour Palette::*;
    struct Cas
    {
        const char* nom;
        bool bypass, ecoute, reecoute;
        double secondes;
        bool pret;
        float fondu;
        const char* texte;
        Couleur couleur;
        float progression;
    };
    const Cas table[] = {
        { "bypass avant tout", true, true, true, 7.9, true, 0.3f,
          "BYPASS · le son d'origine, même volume", &Palette::rose, -1.0f },
        { "réécoute dès 0 s", false, true, true, 0.0, true, 1.0f,
          "JE RÉÉCOUTE… 0 / 20 s de son", &Palette::ambre, 0.0f },
        { "réécoute en cours", false, true, true, 12.6, true, 1.0f,
          "JE RÉÉCOUTE… 12 / 20 s de son", &Palette::ambre, 0.63f },
        { "écoute sans son", false, true, false, 0.04, false, 1.0f,
          "EN ATTENTE DU SON · lance la lecture", &Palette::texteDiscret, -1.0f },
        { "écoute au seuil", false, true, false, 0.05, false, 1.0f,
          "J'ÉCOUTE… 0 / 20 s de son", &Palette::ambre, 0.0025f },
        { "écoute à 7,9 s", false, true, false, 7.9, false, 1.0f,
          "J'ÉCOUTE… 7 / 20 s de son", &Palette::ambre, 0.395f },
        { "écoute au-delà de 20 s", false, true, false, 20.3, false, 1.0f,
          "J'ÉCOUTE… 20 / 20 s de son", &Palette::ambre, 1.015f },
        { "rien d'appris", false, false, false, 0.0, false, 0.2f,
          "EN ATTENTE DU SON · lance la lecture", &Palette::texteDiscret, -1.0f },
        { "fondu en cours", false, false, false, 20.0, true, 0.4f,
          "JE POSE LA COURBE…", &Palette::vert, 0.4f },
        { "fondu presque fini", false, false, false, 20.0, true, 0.9989f,
          "JE POSE LA COURBE…", &Palette::vert, 0.9989f },
        { "appliqué", false, false, false, 20.0, true, 0.999f,
          "APPLIQUÉ · courbe figée", &Palette::vertApplique, -1.0f },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.nom);
        contenu.vue = Vue {};
        contenu.vue.bypass = c.bypass;
        contenu.vue.courbePrete = c.pret;
        contenu.vue.fondu = c.fondu;
        contenu.vue.instantane.reecoute = c.reecoute;
        contenu.vue.instantane.secondesSon = c.secondes;
        matcheq::AccesMoteur::anneaux (AccesProcesseur::moteur (processeur)).ecouter (c.ecoute);

        contenu.textes();

        EXPECT_EQ (contenu.texteEtat, u8 (c.texte));
        EXPECT_EQ (contenu.couleurEtat, SOMBRE.*c.couleur);
        EXPECT_FLOAT_EQ (contenu.progressionEtat, c.progression);
    }
}

// The status line says BYPASS whoever bypasses: the switch, or a host that calls the bypassed
// entry point (an LV2 host through its "enabled" port) with the switch left off.
TEST_F (Textes, BypassDeLHoteAnnonceCommeCeluiDuBouton)
{
    processeur.setPlayConfigDetails (2, 2, 48000.0, 256);
    processeur.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> tampon (2, 256);
    juce::MidiBuffer midi;
    const auto annonce = [&] {
        tampon.clear();
        contenu.tic();
        contenu.textes();
        return contenu.texteEtat == u8 ("BYPASS · le son d'origine, même volume");
    };

    processeur.processBlockBypassed (tampon, midi);
    EXPECT_TRUE (annonce()) << "host bypass";
    processeur.processBlock (tampon, midi);
    EXPECT_FALSE (annonce()) << "host bypass released";

    auto* bypass = &processeur.parametre (ids::bypass);
    bypass->setValueNotifyingHost (1.0f);
    processeur.processBlock (tampon, midi);
    EXPECT_TRUE (annonce()) << "switch";
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (annonce()) << "switch released";
}

TEST_F (Textes, CouleurPriseDansLaPaletteCourante)
{
    paletteActuelle = &CLAIR;
    matcheq::AccesMoteur::anneaux (AccesProcesseur::moteur (processeur)).ecouter (true);
    contenu.vue.instantane.secondesSon = 3.0;
    contenu.textes();
    EXPECT_EQ (contenu.couleurEtat, CLAIR.ambre);
}

TEST_F (Textes, LigneDInstrumentSelonLaReconnaissance)
{
    struct Cas
    {
        const char* nom;
        int choisie, familleUtilisee, source;
        // The wording is chosen from the unrounded value: 0.5499 prints as 55 % yet is rated
        // unsure, while 0.55 is rated fairly sure. The percentage rounds ties to even, so 62.5
        // gives 62 and 87.5 gives 88.
        double confiance;
        const char* nomAppris;
        const char* attendu;
    };
    // A hand choice wins over the source and the confidence. In automatic mode, source 1 quotes
    // the track name and leaves the confidence out, while 0 and 2 both read as recognised by
    // sound. Family 14 is the unsure instrument, and 15, which has no name, shows a question mark.
    const Cas table[] = {
        { "confiance 0,8 : sûr", 0, 6, 2, 0.8, "", "Reconnu au son : Voix (confiance 80 % : sûr)" },
        { "confiance 0,55 : assez sûr", 0, 6, 2, 0.55, "", "Reconnu au son : Voix (confiance 55 % : assez sûr)" },
        { "62,5 arrondi au pair", 0, 11, 2, 0.625, "", "Reconnu au son : Cordes (confiance 62 % : assez sûr)" },
        { "87,5 arrondi au pair", 0, 5, 2, 0.875, "", "Reconnu au son : Basse / 808 (confiance 88 % : sûr)" },
        { "juste sous 0,55", 0, 14, 2, 0.5499, "",
          "Reconnu au son : Instrument (pas sûr) (confiance 55 % : pas sûr, je corrige moins fort)" },
        { "jamais reconnu", 0, 14, 0, 0.0, "",
          "Reconnu au son : Instrument (pas sûr) (confiance 0 % : pas sûr, je corrige moins fort)" },
        { "d'après le nom", 0, 1, 1, 0.3, "Kick In", "Reconnu : Kick — d'après le nom de la piste « Kick In »" },
        { "famille inconnue", 0, 15, 2, 0.9, "", "Reconnu au son : ? (confiance 90 % : sûr)" },
        { "choisie à la main", 6, 6, 1, 0.3, "Kick In", "Instrument choisi à la main : Voix" },
        { "choisie à la main, son", 13, 13, 2, 0.2, "", "Instrument choisi à la main : Mix / bus complet" },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.nom);
        contenu.vue = Vue {};
        profil (c.familleUtilisee, c.confiance);
        contenu.vue.instantane.appris.source = c.source;
        contenu.vue.instantane.appris.nom = c.nomAppris;
        // Set in every row, 0 included, because the choice of the previous row would otherwise
        // remain in the parameter.
        choisirFamille (c.choisie);

        contenu.textes();

        EXPECT_EQ (contenu.texteInstrument, u8 (c.attendu));
    }
}

TEST_F (Textes, LigneDeDetail)
{
    const char* const appris = " s de son. La courbe est figée et enregistrée dans le projet ; « Réécouter » la refait.";
    struct Cas
    {
        const char* nom;
        bool reecoute;
        const char* note;
        double secondes;
        juce::String attendu;
    };
    // Listening again hides the note, and a note hides the learned duration; the first row sets
    // both to show it. The duration is rounded, ties to even, unlike the status line, which cuts:
    // 13.5 gives 14 here.
    const Cas table[] = {
        { "réécoute avant la note", true, "Le nom dit Voix, le son dit Basse.", 20.0,
          u8 ("Je réécoute : l'ancienne courbe reste en place, la nouvelle arrivera en fondu.") },
        { "la note", false, "Le nom dit Voix, le son dit Basse.", 20.0, u8 ("Le nom dit Voix, le son dit Basse.") },
        { "12,5 s arrondi au pair", false, "", 12.5, "Appris sur 12" + u8 (appris) },
        { "13,5 s arrondi au pair", false, "", 13.5, "Appris sur 14" + u8 (appris) },
        { "20,4 s", false, "", 20.4, "Appris sur 20" + u8 (appris) },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.nom);
        contenu.vue = Vue {};
        profil (6, 0.9);
        contenu.vue.instantane.reecoute = c.reecoute;
        contenu.vue.instantane.appris.note = c.note;
        contenu.vue.instantane.appris.secondes = c.secondes;

        contenu.textes();

        EXPECT_EQ (contenu.texteDetail, c.attendu);
    }
}

TEST_F (Textes, SansProfilLeNomDeLaPiste)
{
    const auto detail = u8 ("Je reconnaîtrai l'instrument à la fin de l'écoute (le nom de la piste d'abord, puis le son). "
                            "Les silences ne comptent pas.");
    const struct
    {
        const char* piste;
        const char* attendu;
    } table[] = {
        { "", "Piste sans nom" },
        { "Lead Vox", "Piste « Lead Vox »" },
        { "Guitare élec.", "Piste « Guitare élec. »" },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.piste);
        // A fresh view has no learned profile, which selects the lines tested here. With one,
        // family 6 would give the line for an instrument chosen by hand instead of the track name.
        contenu.vue = Vue {};
        contenu.vue.instantane.nomPiste = c.piste;
        choisirFamille (6); // a hand choice says nothing before a profile exists
        contenu.textes();
        EXPECT_EQ (contenu.texteInstrument, u8 (c.attendu));
        EXPECT_EQ (contenu.texteDetail, detail);
    }
}
