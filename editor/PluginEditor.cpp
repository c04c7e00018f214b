#include "PluginEditor.h"

#include "Palette.h"
#include "matcheq/ReponseCorrection.h"
#include "plugin/Parametres.h"
#include "plugin/TexteUtf8.h"
#include "plugin/Virgule.h"
#include "resources/DecorClair.h"

#include <cmath>

namespace
{
using textes::utf8;

/** What the target list adds to a target's name: its slope as an analyser reads it,
    " (−3 dB/oct)"; nothing for the free slope, which has its own control. */
juce::String penteAffichee (const matcheq::cibles::Description& cible)
{
    if (cible.libre)
        return {};
    return " (" + virgule (cible.pente, 0, matcheq::Arrondi::auPair, matcheq::moinsTypographique) + " dB/oct)";
}

constexpr int periodeRafraichissement = 66; // ms
constexpr float alphaInactif = 0.35f;
/** The target list while a reference sets it aside: still usable, visibly not in force. */
constexpr float alphaEcarte = 0.5f;
/** How long a refused reference's reason stays in the status texts (ms). */
constexpr juce::uint32 dureeRefus = 8000;
} // namespace

bool Bouton::keyPressed (const juce::KeyPress& touche)
{
    const auto mods = touche.getModifiers();
    if (isEnabled() && touche.isKeyCode (juce::KeyPress::spaceKey)
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()))
    {
        triggerClick();
        return true;
    }
    return juce::TextButton::keyPressed (touche);
}

std::unique_ptr<juce::AccessibilityHandler> Bouton::createAccessibilityHandler()
{
    class Acces final : public juce::AccessibilityHandler
    {
    public:
        explicit Acces (Bouton& b)
            : AccessibilityHandler (b, juce::AccessibilityRole::button,
                                    juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                            [&b] { b.triggerClick(); })),
              bouton (b)
        {
        }

        juce::String getHelp() const override { return bouton.getTooltip(); }

    private:
        Bouton& bouton;
    };
    return std::make_unique<Acces> (*this);
}

//==============================================================================
MatchEditor::Contenu::Contenu (MatchProcessor& p)
    : processeur (p),
      fond (decorclair::donnees, decorclair::taille),
      couleurEtat (paletteActuelle->texteDiscret),
      interrupteurBypass (p.parametre (ids::bypass)),
      moletteAmount (p.parametre (ids::amount))
{
    // Soft shadows of the light theme's decor, under the pill, the two views and the panel.
    fond.definirOmbres ({ disposition::pastille.ombre(), disposition::spectre.ombre(), disposition::correction.ombre(),
                          disposition::panneau.ombre() });

    grapheSpectre.setTooltip (utf8 ("Le spectre moyen de ta piste (les silences ne comptent pas), vu comme un analyseur "
                                    "au 1/3 d'octave : le bruit rose y est une ligne PLATE. Gris = ta piste, pointillé "
                                    "rose = la pente visée, vert = après correction (au même volume). Zone claire = la "
                                    "zone utile de l'instrument : rien ne bouge en dehors."));
    grapheCorrection.setTooltip (utf8 ("La correction de l'égaliseur (29 cloches au 1/3 d'octave, phase minimale, aucune "
                                       "latence). En couleur : ce qui est appliqué en ce moment (avec l'Amount) ; "
                                       "pointillé : à 100 %. Plafond : +6 / −9 dB à 100 % (le double à 200 %). "
                                       "Le volume est compensé : même loudness avec ou sans (et en bypass)."));

    setLookAndFeel (&look);

    for (int f = (int) matcheq::bornes::famille.min; f <= (int) matcheq::bornes::famille.max; ++f)
        listeFamille.addItem (utf8 (matcheq::familles::table[f].nom), f + 1);

    const auto cibles = MatchProcessor::nomsCibles();
    for (int i = 0; i < juce::jmin (cibles.size(), matcheq::cibles::nombre); ++i)
    {
        const auto texte = cibles[i] + penteAffichee (matcheq::cibles::table[i]);
        if (texte.isNotEmpty())
            listeCible.addItem (texte, i + 1);
    }

    attacheFamille = std::make_unique<juce::ComboBoxParameterAttachment> (p.parametre (ids::famille), listeFamille);
    attacheCible = std::make_unique<juce::ComboBoxParameterAttachment> (p.parametre (ids::cible), listeCible);

    curseurPente.setSliderStyle (juce::Slider::LinearHorizontal);
    curseurPente.setTextBoxStyle (juce::Slider::TextBoxRight, false, 86, 24);
    attachePente = std::make_unique<juce::SliderParameterAttachment> (p.parametre (ids::pente), curseurPente);

    boutonReecouter.setButtonText (utf8 ("RÉÉCOUTER"));
    boutonReecouter.onClick = [this] { processeur.demanderReecoute(); };

    boutonReference.setButtonText (utf8 ("RÉFÉRENCE…"));
    boutonReference.setTitle (utf8 ("Choisir une référence"));
    boutonReference.setDescription (utf8 ("Aucune référence : la courbe vise le bruit de la liste"));
    boutonReference.onClick = [this] {
        if (choisirFichier)
            choisirFichier ([sur = juce::Component::SafePointer<Contenu> (this)] (const juce::File& f) {
                if (sur != nullptr)
                    sur->apprendreReference (f);
            });
    };
    choisirFichier = [this] (std::function<void (const juce::File&)> suite) {
        selecteur = std::make_unique<juce::FileChooser> (utf8 ("Choisis un enregistrement de référence"), juce::File(),
                                                         chargement.motifs());
        selecteur->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [suite = std::move (suite)] (const juce::FileChooser& fc) {
                                    if (fc.getResult().existsAsFile())
                                        suite (fc.getResult());
                                });
    };
    boutonRetirer.setButtonText (utf8 ("✕"));
    boutonRetirer.setTitle (utf8 ("Retirer la référence"));
    boutonRetirer.onClick = [this] {
        const bool focalise = boutonRetirer.hasKeyboardFocus (false);
        processeur.choisirReference (matcheq::Reference {});
        tic();
        if (focalise)
            boutonReference.grabKeyboardFocus();
    };

    listeFamille.setTooltip (utf8 ("L'instrument. Auto = reconnu tout seul (le nom de la piste d'abord, puis le son). "
                                   "Choisis-le à la main s'il se trompe : la courbe est refaite tout de suite, sans "
                                   "réécouter. Chaque instrument a sa zone utile (jamais de grave monté sur une voix, "
                                   "ni d'aigu sur une basse)."));
    listeCible.setTooltip (utf8 ("Le bruit visé : rose (−3 dB/oct, comme un mix équilibré), blanc (plus "
                                 "brillant), brun (plus sombre), ou une pente libre."));
    curseurPente.setTooltip (utf8 ("La pente libre (dB par octave, au sens des analyseurs : rose = −3, "
                                   "blanc = 0, brun = −6)."));
    boutonReecouter.setTooltip (utf8 ("Réécoute la piste (20 s de son) et refait la courbe. Pendant ce temps, l'ancienne "
                                      "courbe reste en place ; la nouvelle arrive en fondu."));
    boutonReference.setTooltip (utf8 ("Fais viser à la courbe le spectre d'un enregistrement que tu aimes, au lieu "
                                      "du bruit de la liste (tu peux aussi glisser un fichier audio sur la fenêtre). "
                                      "Les silences ne comptent pas ; seul le spectre est gardé, pas le fichier."));
    boutonRetirer.setTooltip (utf8 ("Retire la référence : la courbe revient au bruit visé de la liste."));
    interrupteurBypass.setTooltip (utf8 ("Le son d'origine, au même volume (pour comparer)."));
    moletteAmount.setTooltip (utf8 ("La part de la correction appliquée, de 0 à 200 %. 50 % par défaut (prudent) ; "
                                    "100 % (le repère) = la correction complète ; au-delà, elle est renforcée, "
                                    "jusqu'au double à 200 %. Le volume est compensé à chaque position."));

    for (auto* enfant : std::initializer_list<juce::Component*> { &grapheSpectre, &grapheCorrection, &listeFamille,
                                                                  &listeCible, &curseurPente, &boutonReecouter,
                                                                  &interrupteurBypass, &moletteAmount })
        addAndMakeVisible (enfant);
    addAndMakeVisible (boutonReference);
    addChildComponent (boutonRetirer);

    setSize (largeurBase, hauteurBase);
}

MatchEditor::Contenu::~Contenu()
{
    // `look` is a member and is destroyed before the Component base, which must not still refer to
    // it by then.
    setLookAndFeel (nullptr);
}

int MatchEditor::Contenu::choix (const matcheq::BornesParametre& parametre) const
{
    return matcheq::bornes::choixBorne (processeur.valeurBrute (parametre.id), parametre);
}

void MatchEditor::Contenu::resized()
{
    grapheSpectre.setBounds (disposition::spectre.zone);
    grapheCorrection.setBounds (disposition::correction.zone);
    listeFamille.setBounds (disposition::famille);
    listeCible.setBounds (disposition::cible);
    curseurPente.setBounds (disposition::pente);
    boutonReecouter.setBounds (disposition::reecouter);
    interrupteurBypass.setBounds (disposition::bypass);
    moletteAmount.setBounds (disposition::amount);
    boutonReference.setBounds (disposition::reference);
    boutonRetirer.setBounds (disposition::retirer);
}

void MatchEditor::Contenu::apprendreReference (const juce::File& fichier)
{
    finRefus = 0;
    restaurationsAuLancement = processeur.nombreRestaurations();
    chargement.lancer (fichier);
    textes();
    repaint();
}

bool MatchEditor::Contenu::isInterestedInFileDrag (const juce::StringArray& fichiers)
{
    for (const auto& f : fichiers)
        if (chargement.estAudio (juce::File (f)))
            return true;
    return false;
}

void MatchEditor::Contenu::filesDropped (const juce::StringArray& fichiers, int, int)
{
    for (const auto& f : fichiers)
        if (chargement.estAudio (juce::File (f)))
        {
            apprendreReference (juce::File (f));
            return;
        }
}

bool MatchEditor::Contenu::refusAffiche() const
{
    return finRefus != 0 && (juce::int32) (finRefus - juce::Time::getMillisecondCounter()) > 0;
}

void MatchEditor::Contenu::recevoirReference (const matcheq::ReferenceApprise& apprise)
{
    if (processeur.nombreRestaurations() != restaurationsAuLancement)
        return; // the host restored a project meanwhile: the reference was chosen for the one before
    const auto nom = utf8 (apprise.reference.nom.c_str());
    if (apprise.acceptee)
    {
        processeur.choisirReference (apprise.reference);
        if (annoncer)
            annoncer (utf8 ("Référence « ") + nom + utf8 (" » en place : la courbe la vise."));
        return;
    }
    nomRefuse = chargement.nom();
    raisonRefus = utf8 (apprise.raison.c_str());
    finRefus = juce::jmax<juce::uint32> (1, juce::Time::getMillisecondCounter() + dureeRefus);
    if (annoncer)
        annoncer (utf8 ("Référence refusée : ") + raisonRefus + ".");
}

void MatchEditor::Contenu::suivreReference()
{
    const auto& reference = vue.instantane.appris.reference;
    const bool enVigueur = reference.presente;
    const auto nom = utf8 (reference.nom.c_str());
    const auto texte = enVigueur ? utf8 ("référence : « ") + nom + utf8 (" »") : juce::String();
    if (texte == texteReference && boutonRetirer.isVisible() == enVigueur)
        return;

    texteReference = texte;
    legendeCible = enVigueur ? utf8 ("écarté par la référence") : juce::String();
    boutonRetirer.setVisible (enVigueur);
    boutonRetirer.setDescription (enVigueur ? utf8 ("« ") + nom + utf8 (" »") : juce::String());
    boutonReference.setDescription (enVigueur ? utf8 ("Référence en place : « ") + nom + utf8 (" »")
                                              : utf8 ("Aucune référence : la courbe vise le bruit de la liste"));
    listeCible.setAlpha (enVigueur ? alphaEcarte : 1.0f);
    if (auto* acces = boutonReference.getAccessibilityHandler())
        acces->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    repaint (disposition::nomReference.getUnion (disposition::legende (disposition::cible).toNearestInt()));
}

void MatchEditor::Contenu::tic()
{
    // A reference learned since the last tick is put in force before the snapshot is read:
    // the snapshot shows the choice at once.
    if (const auto apprise = chargement.prendre())
        recevoirReference (*apprise);

    const auto& moteur = processeur.lectureMoteur();
    int generation = 0;
    vue.instantane = moteur.copierInstantane (generation);
    const float fondu = moteur.fondu();
    const float facteur = moteur.facteur();
    const float compensation = moteur.compensation();

    const auto& inst = vue.instantane;
    vue.bypass = processeur.sonContourne();
    vue.courbePrete = inst.cloches.nbBandes > 0 && inst.appris.appris;

    // The curves cost a few thousand bell evaluations: only when something they show moved.
    if (generation != generationVue
        || std::abs (facteur - vue.facteur) > 1.0e-4f
        || std::abs (compensation - vue.compensationDb) > 1.0e-3f
        || std::abs (fondu - vue.fondu) > 1.0e-4f
        || inst.courbe.coeurFin != zoneVue)
    {
        generationVue = generation;
        vue.fondu = fondu;
        vue.facteur = facteur;
        vue.compensationDb = compensation;
        zoneVue = inst.courbe.coeurFin;
        calculerCourbes();
    }

    suivreReference();
    textes();

    // The closed list shows what "Auto" recognised.
    const auto& appris = inst.appris;
    const auto premier = appris.appris ? utf8 ("Auto · ") + utf8 (matcheq::nomFamille (appris.reconnue).c_str())
                                       : juce::String ("Auto");
    if (listeFamille.getItemText (0) != premier)
    {
        listeFamille.changeItemText (1, premier);
        if (choix (matcheq::bornes::famille) == matcheq::familles::automatique)
        {
            listeFamille.setSelectedId (1, juce::dontSendNotification);
            // The box changed without the user: a screen reader says what it shows now (a
            // listen ended, a project was loaded), though not at the window's opening.
            if (auto* acces = listeFamille.getAccessibilityHandler())
                acces->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
            if (! premierTic && annoncer)
                annoncer (listeFamille.getText());
        }
    }
    premierTic = false;

    const bool penteLibre = choix (matcheq::bornes::cible) == matcheq::cibles::penteLibre;
    if (curseurPente.isEnabled() != penteLibre)
    {
        curseurPente.setEnabled (penteLibre);
        curseurPente.setAlpha (penteLibre ? 1.0f : alphaInactif);
    }

    grapheSpectre.vue = &vue;
    const auto& spectre = inst.aDirect ? inst.direct : inst.courbe.lisse;
    float haut = -1.0e9f;
    for (int i = 0; i < matcheq::nbPoints; ++i)
        if (matcheq::depasseSeuilVide (spectre[(size_t) i]))
            haut = juce::jmax (haut, spectre[(size_t) i] + juce::jmax (0.0f, vue.reponse61[(size_t) i]));
    if (haut > -150.0f)
    {
        // Whole 6 dB steps with 4 dB of headroom; the first update jumps, later ones ease in.
        float cible = std::ceil ((haut + 4.0f) / 6.0f) * 6.0f;
        if (! grapheSpectre.premier)
            cible = grapheSpectre.hautDb + (cible - grapheSpectre.hautDb) * 0.25f;
        grapheSpectre.hautDb = cible;
        grapheSpectre.premier = false;
    }

    grapheSpectre.repaint();
    grapheCorrection.vue = &vue;
    grapheCorrection.repaint();
    repaint (juce::Rectangle<int> (0, 0, largeurBase, 110).getIntersection (getLocalBounds()));
}

void MatchEditor::Contenu::calculerCourbes()
{
    const auto& inst = vue.instantane;
    const double facteur = vue.courbePrete ? (double) vue.facteur : 0.0;

    vue.reponse61 = matcheq::reponseCorrectionGrille (inst.cloches, facteur);
    for (int i = 0; i < nbPointsReponse; ++i)
    {
        const double f = axe::frequence (positionPointReponse (i));
        vue.reponse[(size_t) i] = (float) matcheq::reponseCorrection (f, inst.cloches, facteur);
        vue.reponsePleine[(size_t) i] = vue.courbePrete ? (float) matcheq::reponseCorrection (f, inst.cloches, 1.0) : 0.0f;
    }

    // Without a valid curve the deviations are not shown: they keep their last values.
    if (inst.courbe.valide)
    {
        const auto e = matcheq::ecartsCorrection (inst.courbe, vue.reponse61);
        vue.ecartAvant = e.ecartAvant;
        vue.detailAvant = e.detailAvant;
        vue.ecartApres = e.ecartApres;
        vue.detailApres = e.detailApres;
    }
}

void MatchEditor::Contenu::theme()
{
    // The palette pointer must already be set: the look and the colours below are copies taken
    // now, unlike the painters, which read the pointer when they draw.
    look.appliquer();
    const auto& p = *paletteActuelle;
    // Colours set on the slider itself win over those of the look, so they have to be copied again
    // whenever the palette changes.
    curseurPente.setColour (juce::Slider::textBoxTextColourId, p.texteSaisie);
    curseurPente.setColour (juce::Slider::textBoxBackgroundColourId, p.fondSaisie);
    curseurPente.setColour (juce::Slider::textBoxOutlineColourId, p.contourSaisie);
    curseurPente.setColour (juce::Slider::textBoxHighlightColourId, p.selectionSaisie);
    sendLookAndFeelChange();
    textes();
    repaint();
}

//==============================================================================
MatchEditor::MatchEditor (MatchProcessor& p)
    : juce::AudioProcessorEditor (p),
      contenu (std::make_unique<Contenu> (p)),
      infobulles (this)
{
    addAndMakeVisible (*contenu);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) largeurBase / (double) hauteurBase);
    setResizeLimits (613, 445, 2 * largeurBase, 2 * hauteurBase);
    setSize (largeurBase, hauteurBase);
    infobulles.setLookAndFeel (&lookInfobulles);
    appliquerPaletteSombre();
    contenu->tic();
    startTimer (periodeRafraichissement);
}

MatchEditor::~MatchEditor()
{
    // Stopped first so that no tick can reach the content while the members are being destroyed.
    stopTimer();
    infobulles.setLookAndFeel (nullptr);
}

void MatchEditor::appliquerPaletteSombre()
{
    paletteActuelle = &SOMBRE;
    lookInfobulles.setColourScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    infobulles.sendLookAndFeelChange();
    contenu->theme();
    repaint();
}

void MatchEditor::paint (juce::Graphics& g)
{
    // Covers any edge the scaled content leaves bare, since its scale follows the width and the
    // height may differ by a rounding.
    g.fillAll (SOMBRE.fondFenetre);
}

void MatchEditor::resized()
{
    // The content keeps its 920 × 668 bounds and is enlarged by a transform: a width of 1380 gives
    // 1.5, hence 1002 in height. Using the width alone relies on the fixed aspect ratio set in the
    // constructor.
    contenu->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) largeurBase));
}

void MatchEditor::timerCallback()
{
    contenu->tic();
}

//==============================================================================
juce::AudioProcessorEditor* MatchProcessor::createEditor()
{
    // The caller takes ownership of the returned editor, as JUCE requires of `createEditor`.
    return new MatchEditor (*this);
}
