#pragma once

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

/** The caption painted above a list or the slope: from 2 units inside its left edge to 4 short
    of its right one, 16 high, 8 below the panel's top. */
[[nodiscard]] inline juce::Rectangle<float> legende (juce::Rectangle<int> controle)
{
    return { (float) controle.getX() + 2.0f, (float) panneau.zone.getY() + 8.0f, (float) controle.getWidth() - 6.0f, 16.0f };
}
} // namespace disposition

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
    class Contenu final : public juce::Component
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
        /** Speaks a text through the platform's screen reader (tests listen here instead). */
        std::function<void (const juce::String&)> annoncer = [] (const juce::String& texte) {
            juce::AccessibilityHandler::postAnnouncement (texte, juce::AccessibilityHandler::AnnouncementPriority::medium);
        };

    private:
        /** The choice a choice parameter stands for now, by the engine's rule. */
        [[nodiscard]] int choix (const matcheq::BornesParametre& parametre) const;
        /** Recomputes the correction responses and the deviation figures of `vue`. */
        void calculerCourbes();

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
