#include "VueSpectre.h"

#include "Palette.h"
#include "Vue.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

void pointille (juce::Graphics& g, const juce::Path& chemin, float epaisseur, float trait, float blanc)
{
    if (g.isClipEmpty())
        return;
    const juce::PathStrokeType trace (epaisseur, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const float motif[] = { trait, blanc };
    juce::Path tirets;
    trace.createDashedStroke (tirets, chemin, motif, 2);
    if (! tirets.isEmpty())
        g.fillPath (tirets);
}

juce::String texteVisee (const matcheq::Appris& appris)
{
    if (appris.reference.presente)
    {
        // A long file name is cut: the legend's entries share one line.
        auto nom = juce::String::fromUTF8 (appris.reference.nom.c_str());
        if (nom.length() > 24)
            nom = nom.substring (0, 23).trimEnd() + juce::String::fromUTF8 ("…");
        return juce::String::fromUTF8 ("visé : référence « ") + nom + juce::String::fromUTF8 (" »");
    }
    const auto cibles = MatchProcessor::nomsCibles();
    const int cible = juce::jlimit (0, matcheq::cibles::nombre - 1, appris.cible);
    return juce::String::fromUTF8 ("visé : ") + cibles[cible].toLowerCase();
}

namespace
{
/** The plot's axes: the editor's frequency axis across the width, 54 dB down the height from
    `haut`. */
struct Repere
{
    float pw, ph, haut;

    [[nodiscard]] float x (double f) const noexcept
    {
        return 40.0f + pw * (float) axe::position (f);
    }

    [[nodiscard]] float y (float niveau) const noexcept
    {
        return 32.0f + ph * (haut - niveau) / 54.0f;
    }
};

/** The grid points `debut` … `fin` as a polyline at the levels `niveaux`. A point above
    `fmax`, or whose level in `presence` is empty, ends the current stretch: no line is drawn
    across it. */
juce::Path tracerGrille (const Repere& r, const matcheq::Spectre& presence, const matcheq::Spectre& niveaux,
                         int debut, int fin, double fmax)
{
    juce::Path chemin;
    bool ouvert = false;
    for (int p = juce::jmax (debut, 0); p <= juce::jmin (fin, matcheq::nbPoints - 1); ++p)
    {
        const double f = matcheq::frequencePoint (p);
        const float y = r.y (niveaux[(size_t) p]);
        // A level that is not a number cannot be drawn; an absurd one would only overflow
        // the rasteriser, far outside the clip anyway.
        if (f > fmax || ! matcheq::atteintSeuilVide (presence[(size_t) p]) || ! (std::abs (y) < 1.0e5f))
        {
            ouvert = false;
            continue;
        }
        if (ouvert)
            chemin.lineTo (r.x (f), y);
        else
            chemin.startNewSubPath (r.x (f), y);
        ouvert = true;
    }
    return chemin;
}

void tracerPlein (juce::Graphics& g, const juce::Path& chemin, float epaisseur)
{
    g.strokePath (chemin, juce::PathStrokeType (epaisseur, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
}

/** The tint of the grid points `debut` … `fin`, out to the outer band edges of both ends. */
void teinterZone (juce::Graphics& g, const Repere& r, int debut, int fin)
{
    const float x1 = r.x (matcheq::frequencePoint (debut) * std::pow (2.0, -1.0 / 12.0));
    const float x2 = r.x (matcheq::frequencePoint (fin) * std::pow (2.0, 1.0 / 12.0));
    if (x2 > x1)
        g.fillRect (juce::Rectangle<float> (x1, 32.0f, x2 - x1, r.ph));
}

juce::Colour avecAlpha (juce::Colour c, float alpha)
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

/** Draws the legend entries left to right from x = 46. */
class Legende
{
public:
    explicit Legende (juce::Graphics& contexte) : g (contexte) { g.setFont (police (11.5f, false)); }

    void trait (juce::Colour couleur, bool pointe, const juce::String& texte)
    {
        juce::Path ligne;
        ligne.startNewSubPath (x, 17.0f);
        ligne.lineTo (x + 18.0f, 17.0f);
        g.setColour (couleur);
        if (pointe)
            pointille (g, ligne, 1.6f, 5.0f, 3.0f);
        else
            g.strokePath (ligne, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
        ecrire (texte);
    }

    void pastille (juce::Colour couleur, const juce::String& texte)
    {
        g.setColour (couleur);
        g.fillRoundedRectangle (x, 11.0f, 18.0f, 12.0f, 2.0f);
        ecrire (texte);
    }

private:
    void ecrire (const juce::String& texte)
    {
        // A box 200 wide, or as wide as a longer text (a reference's name) needs.
        const float largeur = largeurTexte (police (11.5f, false), texte);
        g.setColour (paletteActuelle->texteSecondaire);
        g.drawText (texte, juce::Rectangle<float> (x + 24.0f, 9.0f, juce::jmax (200.0f, std::ceil (largeur) + 2.0f), 16.0f),
                    juce::Justification::centredLeft, true);
        x += largeur + 24.0f + 18.0f;
    }

    juce::Graphics& g;
    float x = 46.0f;
};
} // namespace

void VueSpectre::paint (juce::Graphics& g)
{
    static const int freqs[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    const Palette& pal = *paletteActuelle;
    const float w = (float) getWidth(), h = (float) getHeight();
    const Repere r { w - 56.0f, h - 56.0f, hautDb };

    g.setColour (pal.fondGraphe);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 14.0f);
    g.setColour (pal.bordure);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 14.0f, 1.0f);

    g.setFont (police (11.0f, false));

    // Level grid, 6 dB apart; the top edge needs no line of its own.
    if (r.pw > 0.0f)
    {
        g.setColour (avecAlpha (pal.encreGrille, 0.045f * pal.intensiteGrille));
        for (int k = 1; k <= 9; ++k)
            g.fillRect (juce::Rectangle<float> (40.0f, std::trunc (32.0f + (float) k * r.ph / 9.0f), r.pw, 1.0f));
    }

    for (const int f : freqs)
    {
        const float xf = r.x (f);
        if (h - 24.0f > 32.0f)
        {
            g.setColour (avecAlpha (pal.encreGrille, 0.06f * pal.intensiteGrille));
            g.fillRect (juce::Rectangle<float> (std::trunc (xf), 32.0f, 1.0f, r.ph));
        }
        g.setColour (pal.texteDiscret);
        const juce::String etiquette = f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k";
        if (f == freqs[0])
            g.drawText (etiquette, juce::Rectangle<float> (xf, h - 20.0f, 40.0f, 14.0f), juce::Justification::centredLeft, true);
        else if (f == 20000)
            g.drawText (etiquette, juce::Rectangle<float> (xf - 40.0f, h - 20.0f, 40.0f, 14.0f), juce::Justification::centredRight, true);
        else
            g.drawText (etiquette, juce::Rectangle<float> (xf - 20.0f, h - 20.0f, 40.0f, 14.0f), juce::Justification::centred, true);
    }

    const float y1 = 32.0f + r.ph / 9.0f;
    g.setColour (pal.texteDiscret);
    g.drawText ("6 dB", juce::Rectangle<float> (6.0f, y1 - 7.0f, 30.0f, 14.0f), juce::Justification::centredLeft, true);

    if (vue == nullptr)
        return;

    const matcheq::Instantane& inst = vue->instantane;
    const matcheq::Courbe& courbe = inst.courbe;
    const double fs = inst.cloches.frequence;
    const double fmax = fs > 0.0 ? juce::jmin (matcheq::limiteCorrection (fs), axe::haut) : axe::haut;
    const bool pret = vue->courbePrete && courbe.valide;
    const int dernier = matcheq::nbPoints - 1;

    {
        juce::Graphics::ScopedSaveState etat (g);
        g.reduceClipRegion (40, 30, juce::jmax (0, juce::roundToInt (r.pw)), juce::jmax (0, juce::roundToInt (r.ph) + 4));

        if (pret)
        {
            g.setColour (avecAlpha (pal.rose, 0.035f * pal.intensiteTeinte));
            teinterZone (g, r, courbe.zoneDebut, courbe.zoneFin);
            g.setColour (avecAlpha (pal.rose, 0.045f * pal.intensiteTeinte));
            teinterZone (g, r, courbe.coeurDebut, courbe.coeurFin);

            if (inst.appris.aBruit)
            {
                const auto bruit = matcheq::lisserTiers (inst.appris.bruit);
                g.setColour (pal.texteDiscret.withAlpha ((juce::uint8) 0x8c));
                pointille (g, tracerGrille (r, bruit, bruit, 0, dernier, fmax), 1.0f, 2.0f, 3.0f);
            }
        }

        const matcheq::Spectre* piste = inst.aDirect ? &inst.direct : (pret ? &courbe.lisse : nullptr);
        if (piste != nullptr)
        {
            g.setColour (pal.texteSecondaire.withAlpha ((juce::uint8) (pret ? 0xbf : 0xe6)));
            tracerPlein (g, tracerGrille (r, *piste, *piste, 0, dernier, fmax), pret ? 1.6f : 2.0f);
        }

        if (pret && ! inst.reecoute)
        {
            const int debut = juce::jlimit (0, dernier, courbe.zoneDebut);
            const int fin = juce::jlimit (0, dernier, courbe.zoneFin);
            // A noise target is a straight line across the zone; a reference is its own shape.
            juce::Path visee;
            if (inst.appris.reference.presente)
                visee = tracerGrille (r, courbe.visee, courbe.visee, debut, fin, fmax);
            else
            {
                visee.startNewSubPath (r.x (matcheq::frequencePoint (debut)), r.y (courbe.visee[(size_t) debut]));
                visee.lineTo (r.x (matcheq::frequencePoint (fin)), r.y (courbe.visee[(size_t) fin]));
            }
            g.setColour (pal.rose.withAlpha ((juce::uint8) 0xe6));
            pointille (g, visee, 1.6f, 6.0f, 4.0f);

            // The learned spectrum as the listener hears it now: the correction at the
            // current Amount, plus the loudness compensation the audio path applies.
            matcheq::Spectre apres {};
            for (int p = 0; p <= dernier; ++p)
                apres[(size_t) p] = courbe.lisse[(size_t) p] + vue->reponse61[(size_t) p] + vue->compensationDb;
            g.setColour (vue->bypass ? pal.vert.withAlpha ((juce::uint8) 0x59) : pal.vert);
            tracerPlein (g, tracerGrille (r, courbe.lisse, apres, juce::jmax (courbe.zoneDebut, 2) - 2, juce::jmin (courbe.zoneFin, 58) + 2, fmax),
                         2.2f);
        }
    }

    Legende legende (g);
    const bool enCours = inst.aDirect && (! pret || inst.reecoute);
    legende.trait (pal.texteSecondaire, false,
                   enCours ? juce::String::fromUTF8 ("ta piste (en cours d'écoute)") : juce::String ("ta piste"));
    if (pret && ! inst.reecoute)
    {
        legende.trait (pal.rose, true, texteVisee (inst.appris));
        legende.trait (pal.vert, false, juce::String::fromUTF8 ("après (même volume)"));
        legende.pastille (avecAlpha (pal.rose, 0.16f * pal.intensiteTeinte), "zone de l'instrument");
        if (inst.appris.aBruit)
            legende.trait (pal.texteDiscret, true, "bruit de fond");
    }

    if (! pret && ! inst.aDirect)
    {
        g.setColour (pal.texteDiscret);
        g.setFont (police (15.0f, false));
        g.drawText (juce::String::fromUTF8 ("Lance la lecture : j'écoute ta piste tout seul."),
                    juce::Rectangle<float> (40.0f, 32.0f, r.pw, r.ph), juce::Justification::centred, true);
    }
}
