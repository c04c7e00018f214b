#include "editor/Correction.h"
#include "editor/Palette.h"
#include "editor/VueSpectre.h"
#include "editor/Vue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The two views rendered off screen and read back by regions: which kinds of ink appear
// where (green result, pink target, grey track, labels), never pixel by pixel.

namespace
{
using Pixel = std::function<bool (juce::Colour)>;

bool vert (juce::Colour c) { return c.getGreen() - c.getRed() > 15 && c.getGreen() > c.getBlue(); }
bool roseVif (juce::Colour c) { return c.getRed() - c.getGreen() > 30; }
bool gris (juce::Colour c)
{
    return c.getBrightness() > 0.45f && std::abs (c.getRed() - c.getGreen()) < 20 && std::abs (c.getGreen() - c.getBlue()) < 30;
}
bool encre (juce::Colour c) { return c.getBrightness() > 0.25f; }

/** Counts the pixels of `zone` for which `test` holds. */
int compter (const juce::Image& image, juce::Rectangle<int> zone, const Pixel& test)
{
    int n = 0;
    zone = zone.getIntersection (image.getBounds());
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            n += test (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

/** The rightmost column of `zone` holding a pixel for which `test` holds, or -1. */
int derniereColonne (const juce::Image& image, juce::Rectangle<int> zone, const Pixel& test)
{
    for (int x = zone.getRight() - 1; x >= zone.getX(); --x)
        if (compter (image, { x, zone.getY(), 1, zone.getHeight() }, test) > 0)
            return x;
    return -1;
}

juce::Image rendre (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** A learned curve with its design at 48 kHz: flat −30 dB track, a zone of points 6 … 54,
    a core of 12 … 48 and a correction of +3 dB that shows the green curve apart. */
Vue vuePrete()
{
    Vue v;
    auto& inst = v.instantane;
    inst.appris.appris = true;
    inst.appris.aCourbe = true;
    inst.courbe.valide = true;
    inst.courbe.zoneDebut = 6;
    inst.courbe.zoneFin = 54;
    inst.courbe.coeurDebut = 12;
    inst.courbe.coeurFin = 48;
    inst.courbe.lisse.fill (-30.0f);
    inst.courbe.visee.fill (-36.0f);
    inst.direct = inst.courbe.lisse;
    inst.aDirect = true;
    inst.cloches.nbBandes = 29;
    v.courbePrete = true;
    v.facteur = 1.0f;
    v.reponse61.fill (8.0f);
    return v;
}

/** A first listen at 48 kHz: a flat live spectrum at −30 dB and nothing learned yet. */
Vue vueEnEcoute()
{
    Vue v;
    v.instantane.aDirect = true;
    v.instantane.direct.fill (-30.0f);
    return v;
}

class Vues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteActuelle = &SOMBRE;
        spectre.setSize (872, 300);
    }

    juce::Image rendreSpectre (const Vue& v)
    {
        spectre.vue = &v;
        return rendre (spectre);
    }

    /** Abscissa of grid point p in the 872-wide spectrum view. */
    static int xPoint (int p) { return (int) (40.0 + 816.0 * std::log (std::pow (2.0, p / 6.0)) / std::log (1000.0)); }
    /** Ordinate of a level with the scale top at −20 dB. */
    static int yNiveau (float v) { return (int) (32.0f + 244.0f * (-20.0f - v) / 54.0f); }

    const juce::Rectangle<int> trace { 40, 32, 816, 244 };
    VueSpectre spectre;
};
} // namespace

TEST_F (Vues, SansVueNiLegendeNiCourbe)
{
    const Vue v = vueEnEcoute();
    const auto vide = rendre (spectre);
    const auto plein = rendreSpectre (v);
    const juce::Rectangle<int> legende { 46, 9, 300, 17 };
    EXPECT_EQ (compter (vide, legende, encre), 0);
    EXPECT_GT (compter (plein, legende, encre), 20);
    EXPECT_EQ (compter (vide, trace, gris), 0);
    EXPECT_GT (compter (plein, trace, gris), 500);
}

TEST_F (Vues, MessageDAttenteSeulementSansRienAMontrer)
{
    const juce::Rectangle<int> centre { 300, 140, 270, 30 };
    const Vue rien;
    EXPECT_GT (compter (rendreSpectre (rien), centre, encre), 50);
    const Vue ecoute = vueEnEcoute();
    EXPECT_EQ (compter (rendreSpectre (ecoute), centre, encre), 0);
    const Vue pret = vuePrete();
    EXPECT_EQ (compter (rendreSpectre (pret), centre, encre), 0);
}

TEST_F (Vues, PremiereEcouteSansCibleNiVert)
{
    const Vue v = vueEnEcoute();
    const auto image = rendreSpectre (v);
    EXPECT_EQ (compter (image, spectre.getLocalBounds(), vert), 0);
    EXPECT_EQ (compter (image, spectre.getLocalBounds(), roseVif), 0);
}

TEST_F (Vues, CibleEtVertDisparaissentPendantLaReecoute)
{
    Vue v = vuePrete();
    const auto applique = rendreSpectre (v);
    EXPECT_GT (compter (applique, trace, vert), 500);
    EXPECT_GT (compter (applique, trace, roseVif), 100);

    v.instantane.reecoute = true;
    const auto reecoute = rendreSpectre (v);
    EXPECT_EQ (compter (reecoute, spectre.getLocalBounds(), vert), 0);
    EXPECT_EQ (compter (reecoute, spectre.getLocalBounds(), roseVif), 0);
    // The old profile's zone tint stays in place.
    EXPECT_NE (reecoute.getPixelAt (xPoint (30), 250), SOMBRE.fondGraphe);
    EXPECT_EQ (reecoute.getPixelAt (xPoint (3), 250), SOMBRE.fondGraphe);
}

TEST_F (Vues, VertAttenueEnBypass)
{
    auto vertMax = [] (const juce::Image& image, juce::Rectangle<int> zone) {
        int m = 0;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
                m = juce::jmax (m, image.getPixelAt (x, y).getGreen() - image.getPixelAt (x, y).getRed());
        return m;
    };
    Vue v = vuePrete();
    const int normal = vertMax (rendreSpectre (v), trace);
    v.bypass = true;
    const int attenue = vertMax (rendreSpectre (v), trace);
    EXPECT_GT (normal, 60);
    EXPECT_GT (attenue, 15);
    EXPECT_LT (attenue, 40);
}

TEST_F (Vues, RienNeDepasseDuCadreDesCourbes)
{
    // Levels far above and below the scale, every point a turn, the widest zone.
    Vue v = vuePrete();
    auto& inst = v.instantane;
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        inst.courbe.lisse[(size_t) p] = p % 2 == 0 ? 80.0f : -150.0f;
        v.reponse61[(size_t) p] = p % 3 == 0 ? 60.0f : -60.0f;
    }
    inst.direct = inst.courbe.lisse;
    inst.appris.bruit = inst.courbe.lisse;
    inst.appris.aBruit = true;
    inst.courbe.zoneDebut = inst.courbe.coeurDebut = 0;
    inst.courbe.zoneFin = inst.courbe.coeurFin = 60;
    inst.courbe.visee[0] = 100.0f;
    inst.courbe.visee[60] = -200.0f;
    inst.cloches.frequence = 96000.0;

    const auto image = rendreSpectre (v);
    ASSERT_GT (compter (image, trace, vert), 1000);
    const auto fond = [] (juce::Colour c) { return c != SOMBRE.fondGraphe; };
    EXPECT_EQ (compter (image, { 40, 26, 816, 4 }, fond), 0) << "above the plot";
    EXPECT_EQ (compter (image, { 40, 278, 816, 2 }, fond), 0) << "below the plot";
    EXPECT_EQ (compter (image, { 857, 32, 13, 244 }, fond), 0) << "right of the plot";
    EXPECT_EQ (compter (image, { 33, 32, 7, 244 }, fond), 0) << "left of the plot";
}

TEST_F (Vues, LimiteHauteSelonLaFrequenceDuDesign)
{
    const juce::Rectangle<int> bande { 40, yNiveau (-30.0f) - 4, 816, 9 };
    const struct
    {
        double frequence;
        int dernierPoint;
    } table[] = { { 48000.0, 59 }, { 44100.0, 59 }, { 32000.0, 56 }, { 0.0, 59 } };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.frequence);
        Vue v = vueEnEcoute();
        v.instantane.cloches.frequence = c.frequence;
        const int x = derniereColonne (rendreSpectre (v), bande, gris);
        EXPECT_GE (x, xPoint (c.dernierPoint) - 1);
        EXPECT_LE (x, xPoint (c.dernierPoint) + 3);
    }
}

TEST_F (Vues, UnPointVideCoupeLaCourbe)
{
    Vue v = vueEnEcoute();
    v.instantane.direct[30] = matcheq::niveauVide;
    const auto image = rendreSpectre (v);
    const int y = yNiveau (-30.0f) - 4;
    EXPECT_EQ (compter (image, { xPoint (30) - 3, y, 7, 9 }, gris), 0);
    EXPECT_GT (compter (image, { xPoint (28), y, 2, 9 }, gris), 0);
    EXPECT_GT (compter (image, { xPoint (32), y, 2, 9 }, gris), 0);
}

//==============================================================================================

namespace
{
class VueCorrection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteActuelle = &SOMBRE;
        correction.setSize (872, 304); // a tall strip keeps the labels of both scales apart
    }

    /** A ready design whose applied response is flat but for one peak of `crete` dB. */
    juce::Image rendreAvecCrete (float crete)
    {
        v = Vue {};
        v.courbePrete = true;
        v.reponse[100] = crete;
        v.reponsePleine[100] = crete;
        correction.vue = &v;
        return rendre (correction);
    }

    /** Ink in the label column at `fraction` of the half-height from the middle line. */
    static int etiquette (const juce::Image& image, float fraction)
    {
        const int y = (int) (28.0f + 133.0f - fraction * 133.0f);
        return compter (image, { 6, y - 3, 30, 7 }, encre);
    }

    Vue v;
    Correction correction;
};
} // namespace

TEST_F (VueCorrection, EchelleDe10Ou20dB)
{
    // At ±20 dB the +6 line sits at 0.3 of the half-height and −9 at −0.45; at ±10 dB nothing
    // is labelled there (+6 and −9 move to 0.6 and −0.9).
    const auto vide = rendre (correction);
    const auto a10 = rendreAvecCrete (10.0f);
    const auto a105 = rendreAvecCrete (-10.5f);
    for (const auto* image : { &vide, &a10 })
    {
        EXPECT_EQ (etiquette (*image, 0.3f), 0);
        EXPECT_EQ (etiquette (*image, -0.45f), 0);
        EXPECT_GT (etiquette (*image, 0.6f), 0);
        EXPECT_GT (etiquette (*image, -0.9f), 0);
    }
    EXPECT_GT (etiquette (a105, 0.3f), 0);
    EXPECT_GT (etiquette (a105, -0.45f), 0);
    EXPECT_GT (etiquette (a105, 0.6f), 0);  // +12
    EXPECT_GT (etiquette (a105, -0.9f), 0); // −18
}

TEST_F (VueCorrection, ValeursHorsEchelleAuBordDuCadre)
{
    const auto image = rendreAvecCrete (35.0f);
    const auto couleur = [] (juce::Colour c) { return c.getSaturation() > 0.3f && c.getBrightness() > 0.3f; };
    const int x = (int) (40.0f + 816.0f * 100.0f / 199.0f);
    // The peak is held at the plot's top edge (y 28), with nothing above it.
    EXPECT_GT (compter (image, { x - 2, 26, 5, 4 }, couleur), 0);
    EXPECT_EQ (compter (image, { 220, 0, 630, 26 }, couleur), 0);
}

TEST_F (VueCorrection, LigneDeStatistiques)
{
    const juce::Rectangle<int> ligne { 300, 6, 556, 18 };
    auto rendreStats = [this, ligne] (bool valide, int coeurFin, bool reecoute) {
        v = Vue {};
        v.courbePrete = true;
        v.instantane.courbe.valide = valide;
        v.instantane.courbe.coeurDebut = 10;
        v.instantane.courbe.coeurFin = coeurFin;
        v.instantane.reecoute = reecoute;
        correction.vue = &v;
        return compter (rendre (correction), ligne, encre);
    };
    EXPECT_GT (rendreStats (true, 40, false), 200);
    EXPECT_GT (rendreStats (true, 11, false), 200); // two points: the line shows, at 0,0
    EXPECT_EQ (rendreStats (true, 10, false), 0);   // a single point
    EXPECT_EQ (rendreStats (true, 40, true), 0);    // re-listening
    EXPECT_EQ (rendreStats (false, 40, false), 0);
}
