#include "Conception.h"

#include "ModeleCloche.h"
#include "Moteur.h"
#include "Profil.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace matcheq
{
namespace
{
    constexpr double plafondBoost = 6.0, plancherCoupe = -9.0;     // per point at Amount 100 %
    constexpr double gainMin = -15.0, gainMax = 12.0;              // fitted bell gains
    constexpr double pivotMin = 1e-12;

    bool present (double niveau) noexcept { return niveau > seuilVide; }

    /** Non-finite levels read as empty points, so that one bad value cannot spread. */
    Spectre nettoyer (Spectre s) noexcept
    {
        for (auto& v : s)
            if (! std::isfinite (v))
                v = niveauVide;
        return s;
    }

    /** Tilt of the target line in dB per octave on a grid where pink noise reads flat.
        The free slope is given as an analyser reads it (pink −3) and is clamped to −9..+3. */
    double inclinaisonCible (int cible, float pente) noexcept
    {
        switch (cible)
        {
            case 0: return 0.0;
            case 1: return 3.0;
            case 2: return -3.0;
            case 3:
            {
                const double p = std::isfinite (pente) ? (double) pente : -3.0;
                return p < -9.0 ? -6.0 : std::min (p, 3.0) + 3.0;
            }
            default: return 0.0;
        }
    }

    /** The curve's value at grid position u (6 · log2(f/20)), linear between points. */
    double interpoler (const Spectre& courbe, double u) noexcept
    {
        const int j = (int) std::clamp (std::floor (u), 0.0, (double) nbPoints - 2);
        const double t = std::clamp (u - j, 0.0, 1.0);
        return courbe[(size_t) j] * (1.0 - t) + courbe[(size_t) j + 1] * t;
    }

    /** Weighted least-squares parabola p0 + p1·x + p2·x² through (x, y), by Gauss–Jordan
        elimination with partial pivoting; a coefficient whose pivot vanishes is 0. */
    std::array<double, 3> parabole (const double* x, const double* y, const double* poids, int n) noexcept
    {
        double m[3][4] {};
        for (int i = 0; i < n; ++i)
        {
            const double puissances[3] = { 1.0, x[i], x[i] * x[i] };
            for (int r = 0; r < 3; ++r)
            {
                for (int c = 0; c < 3; ++c)
                    m[r][c] += poids[i] * puissances[r] * puissances[c];
                m[r][3] += poids[i] * puissances[r] * y[i];
            }
        }

        bool nul[3] {};
        for (int c = 0; c < 3; ++c)
        {
            int pivot = c;
            for (int r = c + 1; r < 3; ++r)
                if (std::abs (m[r][c]) > std::abs (m[pivot][c]))
                    pivot = r;
            std::swap (m[c], m[pivot]);
            if (std::abs (m[c][c]) < pivotMin)
            {
                nul[c] = true;
                continue;
            }
            const double inverse = 1.0 / m[c][c];
            for (int k = c; k < 4; ++k)
                m[c][k] *= inverse;
            for (int r = 0; r < 3; ++r)
                if (r != c && m[r][c] != 0.0)
                {
                    const double facteur = m[r][c];
                    for (int k = c; k < 4; ++k)
                        m[r][k] -= facteur * m[c][k];
                }
        }
        return { nul[0] ? 0.0 : m[0][3], nul[1] ? 0.0 : m[1][3], nul[2] ? 0.0 : m[2][3] };
    }

    /** Solves h · δ = g (n unknowns, h row-major, both overwritten) by Gaussian elimination
        with partial pivoting; an unknown whose pivot vanishes gets a step of 0. */
    void resoudre (std::vector<double>& h, std::vector<double>& g, std::vector<double>& delta, int n)
    {
        std::vector<char> nul ((size_t) n, 0);
        const auto at = [&] (int r, int c) -> double& { return h[(size_t) (r * n + c)]; };
        for (int c = 0; c < n; ++c)
        {
            int pivot = c;
            for (int r = c + 1; r < n; ++r)
                if (std::abs (at (r, c)) > std::abs (at (pivot, c)))
                    pivot = r;
            if (pivot != c)
            {
                for (int k = 0; k < n; ++k)
                    std::swap (at (c, k), at (pivot, k));
                std::swap (g[(size_t) c], g[(size_t) pivot]);
            }
            if (std::abs (at (c, c)) < pivotMin)
            {
                nul[(size_t) c] = 1;
                continue;
            }
            for (int r = c + 1; r < n; ++r)
            {
                const double facteur = at (r, c) / at (c, c);
                if (facteur == 0.0)
                    continue;
                for (int k = c; k < n; ++k)
                    at (r, k) -= facteur * at (c, k);
                g[(size_t) r] -= facteur * g[(size_t) c];
            }
        }
        for (int c = n - 1; c >= 0; --c)
        {
            if (nul[(size_t) c])
            {
                delta[(size_t) c] = 0.0;
                continue;
            }
            double somme = g[(size_t) c];
            for (int k = c + 1; k < n; ++k)
                somme -= at (c, k) * delta[(size_t) k];
            delta[(size_t) c] = somme / at (c, c);
        }
    }

    /** Steps 1 to 14 of the design: the curve on the grid, before any frozen curve is
        taken into account. `spectre` and `bruit` are the learned ones, cleaned. */
    Courbe concevoirCourbe (const Appris& appris, const Spectre& spectre, const Spectre& bruit,
                            double fs, EtapesConception& e)
    {
        Courbe courbe;
        const ProfilFamille& p = profil (appris.famille != 0 ? appris.famille : appris.reconnue);
        const double confiance = appris.famille != 0 ? 1.0 : appris.confiance;
        e.inclinaison = inclinaisonCible (appris.cible, appris.pente);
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
            if (recherche (i) && present (s[i]) && (pic < 0 || s[i] > s[pic]))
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
                if (! recherche (i) || ! present (s[i]))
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
        double ecart[nbPoints] {}, poidsTendance[nbPoints] {};
        for (int i = debut; i <= fin; ++i)
        {
            const double cible = e.inclinaison * x[i] + niveau;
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
            if (appris.aBruit && present (bruit[(size_t) i]) && s[i] - bruit[(size_t) i] < 15.0)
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
        double energie[nbPoints] {}, energieTotale = 0.0;
        for (int i = 0; i < nbPoints; ++i)
            if (f[i] < 0.49 * fs && present (spectre[(size_t) i]))
            {
                energie[i] = poidsK (f[i]) * std::pow (10.0, spectre[(size_t) i] / 10.0);
                energieTotale += energie[i];
            }
        const auto aligner = [&] (double beta, double* g)
        {
            for (int i = debut; i <= fin; ++i)
            {
                const double part = beta > 0.0 ? alpha[(size_t) i] : w[(size_t) i];
                g[i] = std::clamp (y[i] + beta * tau[(size_t) i] * part, plancherCoupe, plafondBoost);
            }
        };
        const auto variation = [&] (double beta)
        {
            double g[nbPoints] {};
            aligner (beta, g);
            double somme = 0.0;
            for (int i = 0; i < nbPoints; ++i)
                if (energie[i] > 0.0)
                    somme += energie[i] * std::pow (10.0, g[i] / 10.0);
            return 10.0 * std::log10 (somme / energieTotale);
        };

        double beta = 0.0;
        if (energieTotale > 0.0)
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

Cloches ajusterCloches (const Courbe& courbe, const Spectre& spectre, double fs)
{
    Cloches cloches;
    const int nb = compterBandes (fs);
    cloches.nbBandes = nb;
    cloches.frequence = fs;
    if (! courbe.valide || nb == 0)
        return cloches;

    std::vector<double> centres ((size_t) nb), gains ((size_t) nb);
    for (int k = 0; k < nb; ++k)
    {
        centres[(size_t) k] = centreBande (k);
        gains[(size_t) k] = interpoler (courbe.correction, 6.0 * std::log2 (centres[(size_t) k] / 20.0));
    }

    // Fitting grid: twelve points per octave from 20 Hz. A point half a step beyond either
    // end of the zone still counts as inside.
    const double limite = std::min (0.45 * fs, 20000.0);
    std::vector<double> cible, dedans, omega;
    for (int m = 0;; ++m)
    {
        const double f = 20.0 * std::pow (2.0, m / 12.0);
        if (! (f < limite))
            break;
        const bool interieur = m >= 2 * courbe.zoneDebut - 1 && m <= 2 * courbe.zoneFin + 1;
        dedans.push_back (interieur ? 1.0 : 0.0);
        cible.push_back (interieur ? interpoler (courbe.correction, m / 2.0) : 0.0);
        for (int k = 0; k < nb; ++k)
            omega.push_back (rapportCloche (f, centres[(size_t) k], fs));
    }
    const int nbPointsFins = (int) cible.size();

    // Damped Gauss–Newton, pulled gently toward 0 dB.
    std::vector<double> jacobien ((size_t) nbPointsFins * (size_t) nb), r ((size_t) nbPointsFins);
    std::vector<double> h ((size_t) (nb * nb)), g ((size_t) nb), delta ((size_t) nb);
    std::vector<double> a ((size_t) nb), aPousse ((size_t) nb);
    for (int tour = 0; tour < 10 && nbPointsFins > 0; ++tour)
    {
        for (int k = 0; k < nb; ++k)
        {
            a[(size_t) k] = amplitudeCloche (gains[(size_t) k]);
            aPousse[(size_t) k] = amplitudeCloche (gains[(size_t) k] + 0.01);
        }
        for (int p = 0; p < nbPointsFins; ++p)
        {
            double somme = 0.0;
            const double* om = &omega[(size_t) p * (size_t) nb];
            double* ligne = &jacobien[(size_t) p * (size_t) nb];
            for (int k = 0; k < nb; ++k)
            {
                const double seule = gains[(size_t) k] == 0.0
                                         ? 0.0
                                         : 10.0 * std::log10 (puissanceCloche (om[k], a[(size_t) k]));
                const double poussee = 10.0 * std::log10 (puissanceCloche (om[k], aPousse[(size_t) k]));
                ligne[k] = (poussee - seule) / 0.01;
                somme += seule;
            }
            r[(size_t) p] = somme;
        }

        std::fill (h.begin(), h.end(), 0.0);
        std::fill (g.begin(), g.end(), 0.0);
        for (int p = 0; p < nbPointsFins; ++p)
        {
            const double poids = dedans[(size_t) p] != 0.0 ? 1.0 : (r[(size_t) p] > 0.0 ? 8.0 : 1.5);
            const double residu = cible[(size_t) p] - r[(size_t) p];
            const double* ligne = &jacobien[(size_t) p * (size_t) nb];
            for (int k = 0; k < nb; ++k)
            {
                const double wj = poids * ligne[k];
                g[(size_t) k] += wj * residu;
                for (int l = k; l < nb; ++l)
                    h[(size_t) (k * nb + l)] += wj * ligne[l];
            }
        }
        double trace = 0.0;
        for (int k = 0; k < nb; ++k)
        {
            for (int l = 0; l < k; ++l)
                h[(size_t) (k * nb + l)] = h[(size_t) (l * nb + k)];
            trace += h[(size_t) (k * nb + k)];
        }
        const double lambda = trace / nb;
        for (int k = 0; k < nb; ++k)
        {
            h[(size_t) (k * nb + k)] += 0.022 * lambda;
            g[(size_t) k] -= 0.002 * lambda * gains[(size_t) k];
        }

        resoudre (h, g, delta, nb);
        for (int k = 0; k < nb; ++k)
            gains[(size_t) k] = std::clamp (gains[(size_t) k] + delta[(size_t) k], gainMin, gainMax);
    }

    // From here on the gains are the ones the real-time path will apply.
    for (int k = 0; k < nb; ++k)
        cloches.gains[(size_t) k] = (float) gains[(size_t) k];

    double omegaGrille[nbPoints][nbCloches] {};
    for (int i = 0; i < nbPoints; ++i)
        for (int k = 0; k < nb; ++k)
            omegaGrille[i][k] = rapportCloche (frequencePoint (i), centres[(size_t) k], fs);

    double erreurMax = 0.0;
    for (int i = std::max (courbe.zoneDebut, 0); i <= std::min (courbe.zoneFin, nbPoints - 1); ++i)
    {
        if (! (frequencePoint (i) < 0.45 * fs))
            continue;
        double somme = 0.0;
        for (int k = 0; k < nb; ++k)
            if (cloches.gains[(size_t) k] != 0.0f)
                somme += 10.0 * std::log10 (puissanceCloche (omegaGrille[i][k], amplitudeCloche (cloches.gains[(size_t) k])));
        erreurMax = std::max (erreurMax, std::abs (somme - courbe.correction[(size_t) i]));
    }
    cloches.erreurMax = (float) erreurMax;

    // Loudness compensation: the K-weighted energy of the learned spectrum through the
    // bells scaled to each Amount, against the energy without them.
    double energie[nbPoints] {}, energie0 = 0.0;
    for (int i = 0; i < nbPoints; ++i)
    {
        const double f = frequencePoint (i);
        if (f < 0.49 * fs && spectre[(size_t) i] >= seuilVide)
        {
            energie[i] = poidsK (f) * std::pow (10.0, spectre[(size_t) i] / 10.0);
            energie0 += energie[i];
        }
    }
    if (! (energie0 > 0.0))
        return cloches;

    for (int j = 1; j < nbCompensations; ++j)
    {
        const double facteur = j / 32.0;
        for (int k = 0; k < nb; ++k)
            a[(size_t) k] = amplitudeCloche (cloches.gains[(size_t) k] * facteur);
        double ej = 0.0;
        for (int i = 0; i < nbPoints; ++i)
        {
            if (energie[i] == 0.0)
                continue;
            // The product of the bells' power gains is 10^(summed dB response / 10).
            double produit = 1.0;
            for (int k = 0; k < nb; ++k)
                if (cloches.gains[(size_t) k] != 0.0f)
                    produit *= puissanceCloche (omegaGrille[i][k], a[(size_t) k]);
            ej += energie[i] * produit;
        }
        cloches.compensation[(size_t) j] = ej > 0.0 ? (float) (-10.0 * std::log10 (ej / energie0)) : 0.0f;
    }
    return cloches;
}

Conception concevoir (const Appris& appris, double frequenceEchantillonnage)
{
    const double fs = (frequenceEchantillonnage > 1000.0 && std::isfinite (frequenceEchantillonnage))
                          ? frequenceEchantillonnage
                          : 48000.0;
    const Spectre spectre = nettoyer (appris.spectre);
    const Spectre bruit = nettoyer (appris.bruit);

    Conception c;
    c.familleUtilisee = appris.famille != 0 ? appris.famille : appris.reconnue;
    c.confianceUtilisee = appris.famille != 0 ? 1.0 : appris.confiance;
    c.courbe = concevoirCourbe (appris, spectre, bruit, fs, c.etapes);

    // A frozen curve always wins over a freshly designed one; the analysis fields of the
    // curve still follow the current profile.
    if (appris.aCourbe)
        c.courbe.correction = appris.correction;

    c.cloches = ajusterCloches (c.courbe, spectre, fs);
    return c;
}

void Moteur::calculerEtPublier (double dureeFondu)
{
    const Conception c = concevoir (appris, frequenceAnalyse);
    courbe = c.courbe;
    appris.correction = courbe.correction;
    appris.aCourbe = true;

    cloches = c.cloches;
    familleUtilisee = c.familleUtilisee;
    confianceUtilisee = c.confianceUtilisee;
    publierGains (cloches.gains.data(), cloches.compensation.data(), (float) dureeFondu, cloches.nbBandes);
}
} // namespace matcheq
