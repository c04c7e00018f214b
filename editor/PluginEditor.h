#pragma once

#include "ChargementReference.h"
#include "Correction.h"
#include "Interrupteur.h"
#include "Look.h"
#include "Molette.h"
#include "VueSpectre.h"
#include "Vue.h"
#include "matcheq/BornesParametres.h"
#include "plugin/PluginProcessor.h"
#include "theme/Fond.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The fixed layout of the content, in 920 × 668 units: the rectangles that the children are
    laid out in, the panels painted at and the light decor shaded under, each named once. */
namespace disposition
{
struct Cadre
{
    juce::Rectangle<int> zone;
    float rayon; ///< corner radius

    /** The decor's shadow under it. */
    [[nodiscard]] bramlet::decor::Fond::Ombre ombre() const
    {
        return { (float) zone.getX(), (float) zone.getY(), (float) zone.getWidth(), (float) zone.getHeight(), rayon };
    }
};

inline const Cadre pastille { { 576, 22, 320, 34 }, 17.0f };    ///< the status pill
inline const Cadre spectre { { 24, 112, 872, 300 }, 14.0f };    ///< the spectrum view
inline const Cadre correction { { 24, 420, 872, 104 }, 14.0f }; ///< the correction view
inline const Cadre panneau { { 24, 532, 872, 88 }, 14.0f };     ///< the controls panel

// The controls, in the panel.
inline const juce::Rectangle<int> famille { 44, 560, 236, 34 };    ///< the instrument list
inline const juce::Rectangle<int> cible { 300, 560, 196, 34 };     ///< the target noise list
inline const juce::Rectangle<int> pente { 508, 560, 176, 34 };     ///< the free slope
inline const juce::Rectangle<int> reecouter { 700, 540, 112, 32 }; ///< the re-listen button
inline const juce::Rectangle<int> bypass { 700, 580, 112, 32 };    ///< the bypass switch
inline const juce::Rectangle<int> amount { 812, 534, 80, 84 };     ///< the Amount knob

// The reference, on the footer's line under the panel's right end.
inline const juce::Rectangle<int> nomReference { 400, 628, 346, 30 }; ///< the reference in force, named
inline const juce::Rectangle<int> retirer { 752, 630, 26, 26 };       ///< removes the reference
inline const juce::Rectangle<int> reference { 784, 630, 112, 26 };    ///< picks a reference file

/** The caption painted above a list or the slope: from 2 units inside its left edge to 4 short
    of its right one, 16 high, 8 below the panel's top. */
[[nodiscard]] inline juce::Rectangle<float> legende (juce::Rectangle<int> controle)
{
    return { (float) controle.getX() + 2.0f, (float) panneau.zone.getY() + 8.0f, (float) controle.getWidth() - 6.0f, 16.0f };
}
} // namespace disposition

/** A text button that Space activates as well as Return, as the bypass switch does; a screen
    reader finds a button with its title, description and tooltip, and can press it. */
class Bouton final : public juce::TextButton
{
public:
    bool keyPressed (const juce::KeyPress& touche) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/** Nuvel's editor window: a fixed 920 × 668 layout that the host may scale between two thirds
    and twice its size, refreshed every 66 ms from the engine's snapshot. */
class MatchEditor final : public juce::AudioProcessorEditor,
                          private juce::Timer
{
public:
    /** Size of the layout, in the content's own units. */
    static constexpr int largeurBase = 920, hauteurBase = 668;

    /** Everything the user sees: the views, the controls, the status texts and the panels,
        laid out at fixed positions in 920 × 668 units. */
    class Contenu final : public juce::Component,
                          public juce::FileDragAndDropTarget
    {
    public:
        explicit Contenu (MatchProcessor& processeur);
        ~Contenu() override;

        void resized() override;
        /** Status texts (message thread, after each refresh and theme change). */
        void textes();
        /** Background, header, status lines, controls panel and footer. */
        void paint (juce::Graphics&) override;

        /** One refresh: copies the snapshot, derives the display curves when something
            changed, updates the texts and controls, repaints the views and the header. */
        void tic();
        /** Re-applies the current palette to the look, the slope box and the texts. */
        void theme();

        /** Starts learning `fichier` as the reference, off the message thread; the refresh
            tick puts it in force once learned, or shows why it was refused. */
        void apprendreReference (const juce::File& fichier);
        /** An audio file dragged over the editor can be dropped on it as the reference. */
        bool isInterestedInFileDrag (const juce::StringArray& fichiers) override;
        void filesDropped (const juce::StringArray& fichiers, int x, int y) override;

        MatchProcessor& processeur;
        bramlet::decor::Fond fond;
        Look look;
        Vue vue;
        int generationVue = -1;
        int zoneVue = -2;
        bool premierTic = true;
        juce::String texteEtat, texteInstrument, texteDetail;
        juce::Colour couleurEtat;
        float progressionEtat = -1.0f;
        VueSpectre grapheSpectre;
        Correction grapheCorrection;
        juce::ComboBox listeFamille;
        juce::ComboBox listeCible;
        juce::Slider curseurPente;
        juce::TextButton boutonReecouter;
        Interrupteur interrupteurBypass;
        Molette moletteAmount;
        std::unique_ptr<juce::ComboBoxParameterAttachment> attacheFamille, attacheCible;
        std::unique_ptr<juce::SliderParameterAttachment> attachePente;
        Bouton boutonReference;              ///< "RÉFÉRENCE…": opens the file chooser
        Bouton boutonRetirer;                ///< "✕": back to the noise target, shown while a reference is in force
        juce::String texteReference;         ///< the footer's words on the reference in force, empty without one
        juce::String legendeCible;           ///< what the target list's caption adds while a reference sets it aside
        juce::String nomRefuse, raisonRefus; ///< the last reference refused and why
        juce::uint32 finRefus = 0;           ///< until when (ms counter) the refusal shows; 0: none
        int restaurationsAuLancement = 0;    ///< the processor's restore count when the learning started
        ChargementReference chargement;
        std::unique_ptr<juce::FileChooser> selecteur;
        /** Asks the user for a reference file and passes it on (the chooser, launched
            asynchronously; tests answer here instead). */
        std::function<void (std::function<void (const juce::File&)>)> choisirFichier;
        /** Speaks a text through the platform's screen reader (tests listen here instead). */
        std::function<void (const juce::String&)> annoncer = [] (const juce::String& texte) {
            juce::AccessibilityHandler::postAnnouncement (texte, juce::AccessibilityHandler::AnnouncementPriority::medium);
        };

    private:
        /** The choice a choice parameter stands for now, by the engine's rule. */
        [[nodiscard]] int choix (const matcheq::BornesParametre& parametre) const;
        /** Recomputes the correction responses and the deviation figures of `vue`. */
        void calculerCourbes();
        /** Takes a learned reference from the loader: puts it in force or keeps the refusal. */
        void recevoirReference (const matcheq::ReferenceApprise& apprise);
        /** The controls and captions that follow the reference in force. */
        void suivreReference();
        /** The detail line while a reference is learned or just refused (after `textes`). */
        void detailReference();
        /** A refused reference is still being shown. */
        [[nodiscard]] bool refusAffiche() const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Contenu)
    };

    explicit MatchEditor (MatchProcessor& processeur);
    ~MatchEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The content component, for the render tool and the tests. */
    [[nodiscard]] Contenu& interieur() noexcept { return *contenu; }

private:
    /** Refreshes the content from the engine (`Contenu::tic`). */
    void timerCallback() override;
    /** Selects the dark palette, the editor's only look whatever the system's appearance, and
        themes the tooltips and the content with it. Once, as the editor opens. */
    void appliquerPaletteSombre();

    std::unique_ptr<Contenu> contenu;
    juce::LookAndFeel_V4 lookInfobulles;
    juce::TooltipWindow infobulles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchEditor)
};
