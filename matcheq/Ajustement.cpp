#include "Ajustement.h"

#include "ModeleCloche.h"
#include "Systeme.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Fitting the bells to a designed curve, and the loudness compensation that goes with them.
namespace matcheq
{
namespace
{
constexpr double gainMin = -15.0, gainMax = 12.0;

/** The curve's value at grid position u (6 · log2(f/20)), linear between points. */
double interpoler (const Spectre& courbe, double u) noexcept
{
    const int j = (int) std::clamp (std::floor (u), 0.0, (double) nbPoints - 2);
    const double t = std::clamp (u - j, 0.0, 1.0);
    return courbe[(size_t) j] * (1.0 - t) + courbe[(size_t) j + 1] * t;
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
    const double limite = std::min (limiteCorrection (fs), 20000.0);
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

        resoudreSysteme (h.data(), g.data(), delta.data(), nb);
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
        if (! (frequencePoint (i) < limiteCorrection (fs)))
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
    const EnergieK energie = energieK (spectre, fs);
    if (! (energie.totale > 0.0))
        return cloches;

    for (int j = 1; j < nbCompensations; ++j)
    {
        const double facteur = j / (double) compensationsParFacteur;
        for (int k = 0; k < nb; ++k)
            a[(size_t) k] = amplitudeCloche (cloches.gains[(size_t) k] * facteur);
        double ej = 0.0;
        for (int i = 0; i < nbPoints; ++i)
        {
            if (energie.points[(size_t) i] == 0.0)
                continue;
            // The product of the bells' power gains is 10^(summed dB response / 10).
            double produit = 1.0;
            for (int k = 0; k < nb; ++k)
                if (cloches.gains[(size_t) k] != 0.0f)
                    produit *= puissanceCloche (omegaGrille[i][k], a[(size_t) k]);
            ej += energie.points[(size_t) i] * produit;
        }
        cloches.compensation[(size_t) j] = ej > 0.0 ? (float) (-10.0 * std::log10 (ej / energie.totale)) : 0.0f;
    }
    return cloches;
}
} // namespace matcheq
