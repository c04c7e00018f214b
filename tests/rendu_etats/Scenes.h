#pragma once

#include "editor/Vue.h"
#include "matcheq/Conception.h"
#include "matcheq/Familles.h"
#include "matcheq/Instantane.h"
#include "plugin/Parametres.h"
#include "plugin/PluginProcessor.h"
#include "commun/AccesProcesseur.h"
#include "commun/EtatsEditeur.h"

#include <cmath>
#include <functional>
#include <vector>

/** The editor's states staged on a real processor, for the picture review and the tests that
    read those pictures: a snapshot written where the worker would publish it, the display
    values where the audio thread would store them, and the parameters set as a host would.
    The designs come from the engine's own `concevoir`, so the curves are the real ones.

    A processor that was never prepared has a worker that publishes nothing, so a staged
    snapshot stays in place until the editor copies it. */
namespace scenes
{
/** A state of the editor, staged by `poser` on a fresh processor. */
struct Scene
{
    const char* nom;         ///< file name, without extension
    const char* description; ///< what the picture should show
    std::function<void (MatchProcessor&)> poser;
};

/** Level at grid point p of a lead vocal as a third-octave analyser shows it: a high-pass
    near 90 Hz, body around 220 Hz, a dip near 1 kHz, presence near 3.5 kHz, air rolling off
    above 9 kHz, with a small ripple. `brillance` tilts it above 1 kHz (dB per octave). */
inline float niveauVoix (int p, float brillance = 0.0f)
{
    const double f = matcheq::frequencePoint (p);
    const auto bosse = [f] (double centre, double largeur) {
        const double o = std::log2 (f / centre) / largeur;
        return std::exp (-0.5 * o * o);
    };
    double v = -24.0 + 5.0 * bosse (220.0, 0.6) - 3.0 * bosse (1000.0, 0.4) + 3.5 * bosse (3500.0, 0.5);
    if (f < 90.0)
        v -= 18.0 * std::log2 (90.0 / f);
    if (f > 9000.0)
        v -= 9.0 * std::log2 (f / 9000.0);
    if (f > 1000.0)
        v += brillance * std::log2 (f / 1000.0);
    return (float) (v + 1.2 * std::sin (p * 1.7));
}

/** Level at grid point p of a soft pad: little low end, a broad dark hump, no air. */
inline float niveauNappe (int p)
{
    const double f = matcheq::frequencePoint (p);
    double v = -30.0 + 4.0 * std::exp (-0.5 * std::pow (std::log2 (f / 600.0) / 1.2, 2.0));
    if (f < 120.0)
        v -= 10.0 * std::log2 (120.0 / f);
    if (f > 4000.0)
        v -= 7.0 * std::log2 (f / 4000.0);
    return (float) (v + 0.8 * std::sin (p * 2.3));
}

/** A completed listen: the spectrum, a background noise well below it, the recognition, the
    choices in force; points above the analysis band (0.5 · fs) are empty. */
inline matcheq::Appris profil (float (*niveau) (int, float), double fs, int reconnue, double confiance, int source,
                               const char* nom, int famille = matcheq::familles::automatique)
{
    matcheq::Appris a;
    a.appris = true;
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        const bool present = matcheq::frequencePoint (p) < 0.5 * fs;
        a.spectre[(size_t) p] = present ? niveau (p, 0.0f) : matcheq::niveauVide;
        a.bruit[(size_t) p] = present ? (float) (-48.0 - 0.15 * p + 2.0 * std::sin (p * 0.7)) : matcheq::niveauVide;
    }
    a.aBruit = true;
    a.secondes = 20.4;
    a.reconnue = reconnue;
    a.confiance = confiance;
    a.source = source;
    a.nom = nom;
    a.famille = famille;
    return a;
}

/** A boomy, dull take of the same voice: +15 dB around 200 Hz, 14 dB missing above 6 kHz. */
inline float niveauVoixSourde (int p)
{
    const double f = matcheq::frequencePoint (p);
    const double o = std::log2 (f / 200.0) / 0.5;
    double v = niveauVoix (p) + 15.0 * std::exp (-0.5 * o * o);
    if (f > 3000.0)
        v -= juce::jmin (14.0, 14.0 * std::log2 (f / 3000.0));
    return (float) v;
}

/** A reference recording of a voice the user likes: brighter and more present than the
    track, a leaner low-mid, recorded at 44.1 kHz and louder (its level does not matter). */
inline matcheq::Reference referenceVoix (const char* nom)
{
    matcheq::Reference r;
    r.presente = true;
    r.nom = nom;
    r.secondes = 184.0;
    for (int p = 0; p < matcheq::nbPoints; ++p)
    {
        const double f = matcheq::frequencePoint (p);
        const double o = std::log2 (f / 400.0) / 0.7;
        r.spectre[(size_t) p] = f < 22050.0 ? niveauVoix (p, 2.0f) + 6.0f - (float) (3.0 * std::exp (-0.5 * o * o)) + 0.6f * (float) std::cos (p * 1.3)
                                            : matcheq::niveauVide;
    }
    return r;
}

inline float voix (int p, float brillance) { return niveauVoix (p, brillance); }
inline float nappe (int p, float) { return niveauNappe (p); }
inline float voixSourde (int p, float) { return niveauVoixSourde (p); }

/** The snapshot the worker publishes once `appris` is learned and designed at `fs`. */
inline matcheq::Instantane apresEcoute (matcheq::Appris appris, double fs)
{
    const matcheq::Conception c = matcheq::concevoir (appris, fs);
    appris.correction = c.courbe.correction;
    appris.aCourbe = true;

    matcheq::Instantane i;
    i.phase = matcheq::phases::appliquee;
    i.secondesSon = appris.secondes;
    i.secondesEcoulees = 31.0;
    i.aDirect = true;
    i.direct = c.courbe.lisse;
    i.courbe = c.courbe;
    i.cloches = c.cloches;
    i.familleUtilisee = c.familleUtilisee;
    i.confianceUtilisee = c.confianceUtilisee;
    i.nomPiste = appris.nom;
    i.appris = std::move (appris);
    return i;
}

/** The live spectrum of a listen in progress: `niveau` heard so far, a little rough. */
inline matcheq::Spectre direct (float (*niveau) (int, float), float brillance)
{
    matcheq::Spectre s {};
    for (int p = 0; p < matcheq::nbPoints; ++p)
        s[(size_t) p] = matcheq::frequencePoint (p) < 24000.0 ? niveau (p, brillance) + 1.5f * (float) std::sin (p * 0.9)
                                                              : matcheq::niveauVide;
    return matcheq::lisserTiers (s);
}

/** What the host and the audio thread would have set around the snapshot. */
struct Reglages
{
    bool ecoute = false;  ///< the engine is listening
    float fondu = 1.0f;   ///< cross-fade progress of the newest curve
    float amount = 50.0f; ///< the "amount" parameter, %
    bool bypass = false;
    int famille = matcheq::familles::automatique; ///< the "famille" parameter's index
};

inline void poser (MatchProcessor& processeur, matcheq::Instantane instantane, const Reglages& r)
{
    // The audio path glides the factor to 0 while bypassed, and applies the compensation of
    // the factor in force from the design's table.
    const float facteur = r.bypass ? 0.0f : r.amount / 100.0f;
    kit::EtatEditeur etat;
    etat.affichage = kit::Affichage { facteur, kit::compensationPour (instantane.cloches, facteur), r.fondu };
    etat.instantane = std::move (instantane);
    etat.ecoute = r.ecoute;
    etat.nouvelleCourbe = true;
    kit::poser (AccesProcesseur::moteur (processeur), std::move (etat));

    const auto regler = [&processeur] (const char* id, float valeur) {
        auto* p = &processeur.parametre (id);
        p->setValueNotifyingHost (p->convertTo0to1 (valeur));
    };
    regler (ids::amount, r.amount);
    regler (ids::bypass, r.bypass ? 1.0f : 0.0f);
    regler (ids::famille, (float) r.famille);
}

/** The states of the review, in the order a session meets them. */
inline std::vector<Scene> toutes()
{
    const auto voixApprise = [] (double fs = 48000.0, int famille = matcheq::familles::automatique) {
        return apresEcoute (profil (voix, fs, matcheq::familles::voix, 0.86, matcheq::sources::nom, "Lead Vox", famille), fs);
    };

    return {
        { "01-attente", "before any sound: waiting status, centred message, no curve",
          [] (MatchProcessor& p) {
              matcheq::Instantane i;
              i.nomPiste = "Lead Vox";
              poser (p, i, { true });
          } },
        { "02-ecoute", "first listen at 7.9 s: amber progress, live grey curve, no target, no green",
          [] (MatchProcessor& p) {
              matcheq::Instantane i;
              i.phase = matcheq::phases::sonEntendu;
              i.secondesSon = 7.9;
              i.secondesEcoulees = 9.3;
              i.aDirect = true;
              i.direct = direct (voix, 0.0f);
              i.nomPiste = "Lead Vox";
              poser (p, i, { true });
          } },
        { "03-reecoute", "re-listen at 12.6 s: old zone and noise stay, live curve, no target nor green",
          [voixApprise] (MatchProcessor& p) {
              auto i = voixApprise();
              i.phase = matcheq::phases::attenteSon;
              i.reecoute = true;
              i.secondesSon = 12.6;
              i.direct = direct (voix, 1.5f);
              poser (p, i, { true, 1.0f, 100.0f });
          } },
        { "04-fondu", "new curve fading in at 45 %: green status with its progress",
          [voixApprise] (MatchProcessor& p) { poser (p, voixApprise(), { false, 0.45f, 50.0f }); } },
        { "05-applique", "applied at 100 %: target, green result, zone, noise, statistics",
          [voixApprise] (MatchProcessor& p) { poser (p, voixApprise(), { false, 1.0f, 100.0f }); } },
        { "06-bypass", "bypass on: pink status, dimmed green, flat applied correction",
          [voixApprise] (MatchProcessor& p) { poser (p, voixApprise(), { false, 1.0f, 100.0f, true }); } },
        { "07-famille-main", "family chosen by hand (Piano / clavier / synthé)",
          [voixApprise] (MatchProcessor& p) {
              poser (p, voixApprise (48000.0, matcheq::familles::clavier), { false, 1.0f, 100.0f, false, matcheq::familles::clavier });
          } },
        { "08-incertain", "recognised from the sound with low confidence: softer correction",
          [] (MatchProcessor& p) {
              poser (p, apresEcoute (profil (nappe, 48000.0, matcheq::familles::incertain, 0.42, matcheq::sources::son, "Audio 07"), 48000.0),
                     { false, 1.0f, 100.0f });
          } },
        { "09-32khz", "design at 32 kHz: curves stop at 12.9 kHz",
          [voixApprise] (MatchProcessor& p) { poser (p, voixApprise (32000.0), { false, 1.0f, 100.0f }); } },
        { "10-amount-200", "boomy, dull voice corrected at 200 %: the correction view switches to ±20 dB",
          [] (MatchProcessor& p) {
              poser (p, apresEcoute (profil (voixSourde, 48000.0, matcheq::familles::voix, 0.86, matcheq::sources::nom, "Lead Vox"), 48000.0),
                     { false, 1.0f, 200.0f });
          } },
        { "11-reference", "matched to a reference recording: the dotted target follows its shape, the target list set aside",
          [] (MatchProcessor& p) {
              auto a = profil (voix, 48000.0, matcheq::familles::voix, 0.86, matcheq::sources::nom, "Lead Vox");
              a.reference = referenceVoix ("Voix de référence.wav");
              poser (p, apresEcoute (std::move (a), 48000.0), { false, 1.0f, 100.0f });
          } },
    };
}
} // namespace scenes
