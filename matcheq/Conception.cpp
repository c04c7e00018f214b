#include "Conception.h"

#include "Ajustement.h"
#include "BornesParametres.h"
#include "Cibles.h"
#include "Grille.h"
#include "LimitesFamille.h"
#include "Systeme.h"

#include <algorithm>
#include <cmath>

namespace matcheq
{
namespace
{
constexpr double plafondBoost = 6.0, plancherCoupe = -9.0; // per point at Amount 100 %

/** Non-finite levels read as empty points, so that one bad value cannot spread. */
Spectre nettoyer (Spectre s) noexcept
{
    for (auto& v : s)
        if (! std::isfinite (v))
            v = niveauVide;
    return s;
}

/** The family the design follows and the confidence it gives it: a family chosen by hand
    with full confidence, otherwise the recognised one with the recognition's confidence. */
struct FamilleEnUsage
{
    int famille;
    double confiance;
};

FamilleEnUsage familleEnUsage (const Appris& appris) noexcept
{
    if (appris.famille != familles::automatique)
        return { appris.famille, 1.0 };
    return { appris.reconnue, appris.confiance };
}

/** Tilt of the target line in dB per octave on a grid where pink noise reads flat.
        Slopes are given as an analyser reads them (pink −3); the free one is clamped to the
        range of its parameter. An unknown target is pink. */
double inclinaisonCible (int cible, float pente) noexcept
{
    const double rose = cibles::table[cibles::rose].pente;
    if (cible < 0 || cible >= cibles::nombre)
        return 0.0;
    if (! cibles::table[cible].libre)
        return cibles::table[cible].pente - rose;
    const double p = std::isfinite (pente) ? (double) pente : (double) bornes::pente.defaut;
    const double bas = bornes::pente.min, haut = bornes::pente.max;
    return p < bas ? bas - rose : std::min (p, haut) - rose;
}

/** Weighted least-squares parabola p0 + p1·x + p2·x² through (x, y), from its normal
    equations; a coefficient whose pivot vanishes is 0. */
std::array<double, 3> parabole (const double* x, const double* y, const double* poids, int n) noexcept
{
    double h[3 * 3] {}, g[3] {};
    for (int i = 0; i < n; ++i)
    {
        const double puissances[3] = { 1.0, x[i], x[i] * x[i] };
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                h[r * 3 + c] += poids[i] * puissances[r] * puissances[c];
            g[r] += poids[i] * puissances[r] * y[i];
        }
    }
    std::array<double, 3> p {};
    resoudreSysteme (h, g, p.data(), 3);
    return p;
}

/** The design of the curve on the grid, before any frozen curve is
        taken into account. `spectre` and `bruit` are the learned ones, cleaned. */
Courbe concevoirCourbe (const Appris& appris, const Spectre& spectre, const Spectre& bruit,
                        double fs, EtapesConception& e)
{
    Courbe courbe;
    const auto [famille, confiance] = familleEnUsage (appris);
    const LimitesFamille& p = limitesFamille (famille);
    // While a reference is in force the noise target is set aside: where the reference has no
    // level, the pink target's line stands.
    e.inclinaison = appris.reference.presente ? 0.0 : inclinaisonCible (appris.cible, appris.pente);
    e.facteurConfiance = confiance >= 0.0 ? 0.4 + 0.6 * std::min (confiance, 1.0) : 0.4;

    // Smoothed spectrum and its peak within the family's search band.
    courbe.lisse = lisserTiers (spectre);
    double s[nbPoints], f[nbPoints], x[nbPoints];
    for (int i = 0; i < nbPoints; ++i)
    {
        s[i] = courbe.lisse[(size_t) i];
        f[i] = frequencePoint (i);
        x[i] = std::log2 (f[i] / 1000.0);
    }
    const double rechercheHaut = std::min (p.zoneHaut, 0.42 * fs);
    const auto recherche = [&] (int i) { return f[i] >= p.zoneBas && f[i] <= rechercheHaut; };

    int pic = -1;
    for (int i = 0; i < nbPoints; ++i)
        if (recherche (i) && depasseSeuilVide (s[i]) && (pic < 0 || s[i] > s[pic]))
            pic = i;
    if (pic < 0 || s[pic] < -140.0)
        return courbe;

    // Useful zone: grow from the peak while points stay within 30 dB of it, passing
    // over at most two weaker points in a row.
    courbe.valide = true;
    const double seuilZone = s[pic] - 30.0;
    int debut = pic, fin = pic;
    for (const int sens : { -1, 1 })
    {
        int manques = 0;
        for (int i = pic + sens; i >= 0 && i < nbPoints; i += sens)
        {
            if (! recherche (i) || ! depasseSeuilVide (s[i]))
                break;
            if (s[i] > seuilZone)
            {
                (sens < 0 ? debut : fin) = i;
                manques = 0;
            }
            else if (++manques == 3)
            {
                break;
            }
        }
    }
    courbe.zoneDebut = debut;
    courbe.zoneFin = fin;

    // Level weights (0 at 21 dB below the peak, 1 from 15 dB below) and the core.
    auto& w = e.poids;
    int coeurDebut = -1, coeurFin = -1;
    for (int i = debut; i <= fin; ++i)
    {
        w[(size_t) i] = std::clamp ((s[i] - (s[pic] - 21.0)) / 6.0, 0.0, 1.0);
        if (w[(size_t) i] >= 0.5)
        {
            if (coeurDebut < 0)
                coeurDebut = i;
            coeurFin = i;
        }
    }
    if (fin - debut < 6 || coeurFin - coeurDebut < 4)
    {
        courbe.coeurDebut = debut;
        courbe.coeurFin = fin;
        return courbe;
    }
    courbe.coeurDebut = coeurDebut;
    courbe.coeurFin = coeurFin;

    // Target line through the level-weighted mean, and the deviation from it.
    double sommePoids = 0.0, sommeNiveaux = 0.0;
    for (int i = debut; i <= fin; ++i)
    {
        sommePoids += w[(size_t) i];
        sommeNiveaux += w[(size_t) i] * (s[i] - e.inclinaison * x[i]);
    }
    const double niveau = sommeNiveaux / std::max (sommePoids, 1e-9);

    // A reference in force replaces the line by its own smoothed spectrum, shifted so that its
    // level-weighted mean (over the points where it has a level) lands on the track's: the
    // same weighted mean the pink line passes through, which stands at the points where the
    // reference has no level (`inclinaison` is then the pink one). A reference the same shape
    // as the pink line gives the pink target's line, holes or not.
    const Reference& reference = appris.reference;
    Spectre lisseeReference {};
    double decalageReference = 0.0;
    bool avecReference = false;
    if (reference.presente)
    {
        lisseeReference = lisserTiers (nettoyer (reference.spectre));
        double poidsReference = 0.0, niveauxReference = 0.0;
        for (int i = debut; i <= fin; ++i)
            if (depasseSeuilVide (lisseeReference[(size_t) i]))
            {
                poidsReference += w[(size_t) i];
                niveauxReference += w[(size_t) i] * lisseeReference[(size_t) i];
            }
        avecReference = poidsReference > 1e-9;
        decalageReference = avecReference ? niveau - niveauxReference / poidsReference : 0.0;
    }

    double ecart[nbPoints] {}, poidsTendance[nbPoints] {};
    for (int i = debut; i <= fin; ++i)
    {
        const bool surReference = avecReference && depasseSeuilVide (lisseeReference[(size_t) i]);
        const double cible = surReference ? lisseeReference[(size_t) i] + decalageReference : e.inclinaison * x[i] + niveau;
        courbe.visee[(size_t) i] = (float) cible;
        ecart[i] = s[i] - cible;
        poidsTendance[i] = w[(size_t) i] + 0.05;
    }

    // Broad trend and base correction: the fine detail and the trend at their shares.
    const int n = fin - debut + 1;
    const auto tendance = parabole (x + debut, ecart + debut, poidsTendance + debut, n);
    double y[nbPoints] {};
    for (int i = debut; i <= fin; ++i)
    {
        const double pente = tendance[0] + tendance[1] * x[i] + tendance[2] * x[i] * x[i];
        y[i] = -((ecart[i] - pente) * p.partDetail + pente * p.partTendance);
    }

    const Spectre zero {};
    ecarts (courbe, zero, courbe.ecartAvant, courbe.detailAvant);

    // Fundamental protection: no deep cut around the strongest point up to 200 Hz.
    if (p.fondamentale)
    {
        int fondamentale = -1;
        for (int i = debut; i <= fin && f[i] <= 200.0; ++i)
            if (fondamentale < 0 || s[i] > s[fondamentale])
                fondamentale = i;
        if (fondamentale >= 0)
            for (int i = std::max (fondamentale - 3, debut); i <= std::min (fondamentale + 3, fin); ++i)
                y[i] = std::max (y[i], -1.5);
    }

    // Boost authority, and boosts limited to half the depth of a dip.
    auto& alpha = e.autorite;
    for (int i = debut; i <= fin; ++i)
    {
        double a = w[(size_t) i];
        if (p.renfortBas / f[i] > 1.0)
            a *= std::max (0.0, 1.0 - 3.0 * std::log2 (p.renfortBas / f[i]));
        if (f[i] / p.renfortHaut > 1.0)
            a *= std::max (0.0, 1.0 - 3.0 * std::log2 (f[i] / p.renfortHaut));
        if (appris.aBruit && depasseSeuilVide (bruit[(size_t) i]) && s[i] - bruit[(size_t) i] < 15.0)
            a *= std::max (0.0, (s[i] - bruit[(size_t) i] - 9.0) / 6.0);
        alpha[(size_t) i] = a;

        if (y[i] > 0.0)
        {
            double gauche = -1e9, droite = -1e9;
            for (int j = std::max (i - 6, debut); j < i; ++j)
                gauche = std::max (gauche, s[j]);
            for (int j = i + 1; j <= std::min (i + 6, fin); ++j)
                droite = std::max (droite, s[j]);
            const double creux = 0.5 * std::max (0.0, std::min (gauche, droite) - s[i]);
            y[i] = a * 0.85 * std::min (3.0, std::min (y[i], creux));
        }
        e.limitee[(size_t) i] = y[i];
    }

    // Edge taper and confidence.
    auto& tau = e.bord;
    for (int i = debut; i <= fin; ++i)
    {
        const int distance = std::min (i - debut, fin - i);
        tau[(size_t) i] = distance == 0 ? 1.0 / 3.0 : (distance == 1 ? 2.0 / 3.0 : 1.0);
        y[i] *= tau[(size_t) i] * e.facteurConfiance;
        e.avantAlignement[(size_t) i] = y[i];
    }

    // Loudness alignment: an offset, spread where boosts are allowed when it raises and
    // where the level is when it lowers, that leaves the K-weighted energy unchanged.
    const EnergieK energie = energieK (spectre, fs);
    const auto aligner = [&] (double beta, double* g) {
        for (int i = debut; i <= fin; ++i)
        {
            const double part = beta > 0.0 ? alpha[(size_t) i] : w[(size_t) i];
            g[i] = std::clamp (y[i] + beta * tau[(size_t) i] * part, plancherCoupe, plafondBoost);
        }
    };
    const auto variation = [&] (double beta) {
        double g[nbPoints] {};
        aligner (beta, g);
        double somme = 0.0;
        for (int i = 0; i < nbPoints; ++i)
            if (energie.points[(size_t) i] > 0.0)
                somme += energie.points[(size_t) i] * std::pow (10.0, g[i] / 10.0);
        return 10.0 * std::log10 (somme / energie.totale);
    };

    double beta = 0.0;
    if (energie.totale > 0.0)
    {
        if (! (variation (plafondBoost) > 0.0))
            beta = plafondBoost;
        else if (! (variation (plancherCoupe) < 0.0))
            beta = plancherCoupe;
        else
        {
            double bas = plancherCoupe, haut = plafondBoost;
            for (int tour = 0; tour < 40; ++tour)
            {
                const double milieu = 0.5 * (bas + haut);
                (variation (milieu) > 0.0 ? haut : bas) = milieu;
            }
            beta = 0.5 * (bas + haut);
        }
    }
    e.decalage = beta;

    double g[nbPoints] {};
    aligner (beta, g);
    for (int i = debut; i <= fin; ++i)
    {
        e.alignee[(size_t) i] = g[i];
        const double avant = i > debut ? g[i - 1] : g[i];
        const double apres = i < fin ? g[i + 1] : g[i];
        courbe.correction[(size_t) i] = (float) (0.7 * g[i] + 0.15 * avant + 0.15 * apres);
    }
    return courbe;
}
} // namespace

Conception concevoir (const Appris& appris, double frequenceEchantillonnage)
{
    const double fs = frequenceUtilisable (frequenceEchantillonnage);
    const Spectre spectre = nettoyer (appris.spectre);
    const Spectre bruit = nettoyer (appris.bruit);

    Conception c;
    const auto [famille, confiance] = familleEnUsage (appris);
    c.familleUtilisee = famille;
    c.confianceUtilisee = confiance;
    c.courbe = concevoirCourbe (appris, spectre, bruit, fs, c.etapes);

    // A frozen curve always wins over a freshly designed one; the analysis fields of the
    // curve still follow the current profile.
    if (appris.aCourbe)
        c.courbe.correction = appris.correction;

    c.cloches = ajusterCloches (c.courbe, spectre, fs);
    return c;
}

} // namespace matcheq
