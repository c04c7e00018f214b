// A reference recording as the target: how one is learned or refused, what the design makes of
// it, and how the worker puts it in force and sets the noise target aside.

#include "commun/AccesMoteur.h"
#include "commun/AideEcoute.h"
#include "commun/Profils.h"
#include "commun/Signaux.h"
#include "matcheq/Conception.h"
#include "matcheq/Moteur.h"
#include "matcheq/Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace matcheq;

namespace
{
constexpr double fs = 48000.0;

/** `secondes` of stereo pink noise at `niveau` (linear), two independent channels. */
std::vector<std::vector<float>> bruitRose (double secondes, double niveau = 0.1)
{
    const auto n = (size_t) (secondes * fs);
    std::vector<std::vector<float>> canaux (2, std::vector<float> (n));
    for (size_t c = 0; c < 2; ++c)
    {
        kit::BruitRose bruit (kit::Alea (17u + (std::uint32_t) c));
        for (auto& x : canaux[c])
            x = (float) (niveau * bruit());
    }
    return canaux;
}

ReferenceApprise apprendre (const std::vector<std::vector<float>>& canaux, const char* nom = "ref.wav")
{
    std::vector<const float*> pointeurs;
    for (const auto& c : canaux)
        pointeurs.push_back (c.data());
    return apprendreReference (pointeurs.data(), (int) pointeurs.size(), canaux.empty() ? 0 : (long long) canaux[0].size(), fs, nom);
}

/** A track that needs correcting: pink with a broad low-mid bump and a narrower dip. */
Spectre spectrePiste()
{
    return kit::spectreDe ([] (double x) { return -30.0 + kit::bosse (x, -2.3, 5.0, 0.5) - kit::bosse (x, 1.5, 4.0, 0.3); });
}

Reference referenceDe (const Spectre& spectre)
{
    Reference r;
    r.presente = true;
    r.spectre = spectre;
    r.nom = "ref.wav";
    r.secondes = 20;
    return r;
}

/** The weighted RMS distance, over the design's useful zone, between the level-aligned shapes
    of the corrected track (smoothed spectrum plus correction) and of `cible` (smoothed too). */
double distanceCorrigee (const Conception& c, const Spectre& cible, bool corrigee)
{
    const Spectre lissee = lisserTiers (cible);
    const Courbe& k = c.courbe;
    double poids = 0, moyenne = 0;
    std::vector<double> ecarts;
    for (int i = k.zoneDebut; i <= k.zoneFin; ++i)
    {
        const double e = k.lisse[(size_t) i] + (corrigee ? k.correction[(size_t) i] : 0.0f) - lissee[(size_t) i];
        ecarts.push_back (e);
        moyenne += c.etapes.poids[(size_t) i] * e;
        poids += c.etapes.poids[(size_t) i];
    }
    moyenne /= poids;
    double somme = 0;
    for (int i = k.zoneDebut; i <= k.zoneFin; ++i)
        somme += c.etapes.poids[(size_t) i] * std::pow (ecarts[(size_t) (i - k.zoneDebut)] - moyenne, 2.0);
    return std::sqrt (somme / poids);
}

float pireEcartGains (const Cloches& a, const Cloches& b)
{
    float pire = 0;
    for (size_t k = 0; k < a.gains.size(); ++k)
        pire = std::max (pire, std::abs (a.gains[k] - b.gains[k]));
    return pire;
}
} // namespace

TEST (Reference, ApprentissageAccepteOuRefuseAvecSaRaison)
{
    const auto bruit = bruitRose (20.0);
    const auto court = bruitRose (5.0);
    auto nonFini = bruitRose (20.0);
    nonFini[1][12345] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> silence (2, std::vector<float> ((size_t) (30 * fs), 0.0f));
    auto tresBas = bruitRose (20.0, 1e-9); // −180 dBFS: analysed, but no sound by the listen's rule
    const std::vector<std::vector<float>> mono { bruit[0] };

    const struct
    {
        const char* nom;
        const std::vector<std::vector<float>>& canaux;
        bool acceptee;
        const char* raison;
    } cas[] = {
        { "20 s de bruit rose", bruit, true, "" },
        { "mono", mono, true, "" },
        { "silence", silence, false, "la référence est silencieuse" },
        { "trop bas", tresBas, false, "la référence est silencieuse" },
        { "5 s", court, false, "la référence est trop courte : " },
        { "un NaN", nonFini, false, "la référence contient des échantillons qui ne sont pas des nombres finis" },
        { "aucun canal", {}, false, "la référence n'a aucun canal" },
    };
    for (const auto& c : cas)
    {
        const ReferenceApprise r = apprendre (c.canaux);
        EXPECT_EQ (r.acceptee, c.acceptee) << c.nom << ": " << r.raison;
        EXPECT_EQ (r.reference.presente, c.acceptee) << c.nom;
        EXPECT_EQ (r.raison.rfind (c.raison, 0), 0u) << c.nom << ": " << r.raison;
        if (! c.acceptee)
            continue;
        EXPECT_EQ (r.reference.nom, "ref.wav");
        EXPECT_GT (r.reference.secondes, 19.0) << c.nom;
        // Pink noise is flat on the grid: within a couple of dB from 60 Hz to 12 kHz.
        const Spectre lisse = lisserTiers (r.reference.spectre);
        float bas = 1e9f, haut = -1e9f;
        for (int i = 0; i < nbPoints; ++i)
            if (frequencePoint (i) >= 60 && frequencePoint (i) <= 12000)
            {
                bas = std::min (bas, lisse[(size_t) i]);
                haut = std::max (haut, lisse[(size_t) i]);
            }
        EXPECT_LT (haut - bas, 2.0f) << c.nom;
    }
    // A sample rate the analysis does not take would put the spectrum on other frequencies.
    {
        const float* canaux[2] = { bruit[0].data(), bruit[1].data() };
        for (const double frequence : { 500.0, 1.0e6, 0.0 })
        {
            const ReferenceApprise r = apprendreReference (canaux, 2, (long long) bruit[0].size(), frequence, "ref.wav");
            EXPECT_FALSE (r.acceptee) << frequence;
            EXPECT_EQ (r.raison, "la fréquence d'échantillonnage de la référence n'est pas prise en charge") << frequence;
        }
    }

    // The name as a saved state keeps it.
    const struct
    {
        std::string donne, garde;
    } noms[] = {
        { "ref.wav", "ref.wav" },
        { "mix\tfinal\n.wav", "mix final .wav" },
        { "a\xc2\x85"
          "b.wav",
          "a b.wav" }, // C1 control U+0085
        { "   ", "référence" },
        { "", "référence" },
        { "caf\xe9.wav", "caf\xef\xbf\xbd.wav" },   // Latin-1, not UTF-8
        { "\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd" }, // a character cut short
        { std::string (300, 'x'), std::string (256, 'x') },
        { std::string (255, 'x') + "é.wav", std::string (255, 'x') + "é" }, // cut at a character
    };
    for (const auto& n : noms)
        EXPECT_EQ (apprendre (bruit, n.donne.c_str()).reference.nom, n.garde) << n.donne;

    const std::string tropCourte = apprendre (court).raison;
    EXPECT_EQ (tropCourte.substr (tropCourte.size() - std::string (" s de son, il en faut au moins 8").size()), " s de son, il en faut au moins 8")
        << tropCourte;
}

TEST (Reference, LaConceptionViseLaReference)
{
    const Appris rose = kit::profilDe (spectrePiste());
    const Conception versRose = concevoir (rose, fs);
    ASSERT_TRUE (versRose.courbe.valide);

    // The track itself as its reference: nothing to correct.
    {
        Appris a = rose;
        a.reference = referenceDe (a.spectre);
        const Conception c = concevoir (a, fs);
        for (int k = 0; k < c.cloches.nbBandes; ++k)
            EXPECT_LT (std::abs (c.cloches.gains[(size_t) k]), 0.05f) << "bell " << k;
    }

    // A flat reference is the pink target; pink noise learned as a reference comes close to it.
    {
        Appris a = rose;
        a.reference = referenceDe (kit::spectrePlat (-12.0f));
        EXPECT_LT (pireEcartGains (concevoir (a, fs).cloches, versRose.cloches), 1e-4f);
        const ReferenceApprise apprise = apprendre (bruitRose (20.0));
        ASSERT_TRUE (apprise.acceptee);
        a.reference = apprise.reference;
        EXPECT_LT (pireEcartGains (concevoir (a, fs).cloches, versRose.cloches), 0.6f);
    }

    // A reference brighter by 2 dB per octave: the corrected track moves toward it, further than
    // the pink target takes it, and its line is the reference's, not the noise target's.
    {
        const Spectre brillante = kit::spectreDe ([] (double x) { return -30.0 + 2.0 * x; });
        Appris a = rose;
        a.cible = cibles::brun; // set aside while the reference is in force
        a.reference = referenceDe (brillante);
        const Conception c = concevoir (a, fs);
        const double avant = distanceCorrigee (c, brillante, false);
        const double apres = distanceCorrigee (c, brillante, true);
        const double apresRose = distanceCorrigee (versRose, brillante, true);
        EXPECT_LT (apres, avant);
        EXPECT_LT (apres, apresRose);
        EXPECT_EQ (c.etapes.inclinaison, 0.0);
        const Spectre lissee = lisserTiers (brillante);
        const int z0 = c.courbe.zoneDebut, z1 = c.courbe.zoneFin;
        EXPECT_NEAR (c.courbe.visee[(size_t) z1] - c.courbe.visee[(size_t) z0], lissee[(size_t) z1] - lissee[(size_t) z0], 1e-3);
    }

    // Where the reference has no level, the pink line stands: with a flat reference the line
    // is the pink one throughout; with a sloped one, the pink line's level at the holes and the
    // reference's shape elsewhere.
    {
        Spectre trouee = kit::spectrePlat (-12.0f);
        for (int i = 0; i < 20; ++i)
            trouee[(size_t) i] = niveauVide;
        Appris a = rose;
        a.reference = referenceDe (trouee);
        EXPECT_LT (pireEcartGains (concevoir (a, fs).cloches, versRose.cloches), 1e-4f);

        Spectre pentue = kit::spectreDe ([] (double x) { return -30.0 + 2.0 * x; });
        for (int i = 0; i < 20; ++i)
            pentue[(size_t) i] = niveauVide;
        a.reference = referenceDe (pentue);
        const Conception c = concevoir (a, fs);
        const Spectre lissee = lisserTiers (pentue);
        const int z0 = c.courbe.zoneDebut, z1 = c.courbe.zoneFin;
        ASSERT_LT (z0, 18);
        for (int i = z0; i < z1; ++i)
        {
            const bool trou = ! depasseSeuilVide (lissee[(size_t) i]), suivantTrou = ! depasseSeuilVide (lissee[(size_t) (i + 1)]);
            if (trou)
            {
                EXPECT_NEAR (c.courbe.visee[(size_t) i], versRose.courbe.visee[(size_t) z0], 1e-3) << "hole " << i;
            }
            else if (! suivantTrou)
            {
                EXPECT_NEAR (c.courbe.visee[(size_t) (i + 1)] - c.courbe.visee[(size_t) i], lissee[(size_t) (i + 1)] - lissee[(size_t) i], 1e-3)
                    << "point " << i;
            }
        }
    }
}

TEST (Reference, LeTravailleurMetLaCibleDeCote)
{
    aideEcoute::Banc banc;
    Moteur& m = *banc.moteur;
    std::atomic<float> famille { 13.0f }, cible { 0.0f }, pente { -3.0f };
    m.poserSources (&famille, &cible, &pente);
    m.restaurer (kit::profilDe (spectrePiste()));
    auto& travailleur = AccesMoteur::travailleur (m);
    auto& transmission = AccesMoteur::transmission (m);
    ASSERT_TRUE (travailleur.travailler());
    const Courbe rose = AccesMoteur::courbeConcue (travailleur);

    const auto etape = [&] (const char* quoi, bool redessine) {
        const int generation = transmission.derniereGeneration();
        travailleur.travailler();
        EXPECT_EQ (transmission.derniereGeneration(), generation + (redessine ? 2 : 0)) << quoi;
        if (redessine)
        {
            EXPECT_EQ (AccesMoteur::derniersGains (transmission).dureeFondu, 0.8f) << quoi;
        }
    };

    // Chosen: the profile in force shows it before the worker takes it, then a new design.
    const Spectre brillante = kit::spectreDe ([] (double x) { return -30.0 + 2.0 * x; });
    m.choisirReference (referenceDe (brillante));
    EXPECT_TRUE (m.profilEnVigueur().reference.presente);
    etape ("choisie", true);
    const Courbe versReference = AccesMoteur::courbeConcue (travailleur);
    EXPECT_NE (versReference.visee, rose.visee);
    EXPECT_EQ (banc.instantane().appris.reference.nom, "ref.wav");

    // The target and slope are kept for later but change nothing while the reference holds.
    cible.store (3.0f);
    pente.store (-6.0f);
    etape ("cible", false);
    EXPECT_EQ (AccesMoteur::profilAppris (travailleur).cible, 3);
    EXPECT_EQ (AccesMoteur::courbeConcue (travailleur).correction, versReference.correction);
    // The family still redesigns.
    famille.store (6.0f);
    etape ("famille", true);

    // Removed: designed against the noise target now in force (free slope −6 dB per octave).
    m.choisirReference (Reference {});
    etape ("retiree", true);
    Appris attendu = kit::profilDe (spectrePiste(), 6, 3, -6.0f);
    EXPECT_EQ (AccesMoteur::courbeConcue (travailleur).correction, concevoir (attendu, fs).courbe.correction);
    EXPECT_FALSE (m.profilEnVigueur().reference.presente);

    // A reference chosen and then replaced by a restored project: the project's profile wins.
    m.choisirReference (referenceDe (brillante));
    m.restaurer (kit::profilDe (spectrePiste()));
    travailleur.travailler();
    EXPECT_FALSE (AccesMoteur::profilAppris (travailleur).reference.presente);
}
