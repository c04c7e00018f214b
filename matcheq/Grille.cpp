#include "Grille.h"

#include "Enregistrements.h"
#include "Numerique.h"

#include <cmath>
#include <complex>

namespace matcheq
{
double frequencePoint (int i) noexcept
{
    return 20.0 * std::pow (2.0, i / 6.0);
}

double centreBande (int k) noexcept
{
    return 1000.0 * std::pow (2.0, (k - 16) / 3.0);
}

int compterBandes (double frequenceEchantillonnage) noexcept
{
    for (int k = 0; k < nbCloches; ++k)
        if (! (centreBande (k) < limiteCorrection (frequenceEchantillonnage)))
            return k;
    return nbCloches;
}

Spectre lisserTiers (const Spectre& spectre) noexcept
{
    static constexpr double poids[3] = { 0.25, 0.5, 0.25 };
    Spectre sortie {};
    for (int k = 0; k < nbPoints; ++k)
    {
        double somme = 0.0, poidsUtilises = 0.0;
        for (int d = -1; d <= 1; ++d)
        {
            const int j = k + d;
            if (j < 0 || j >= nbPoints || ! atteintSeuilVide (spectre[(size_t) j]))
                continue;
            somme += poids[d + 1] * std::pow (10.0, spectre[(size_t) j] / 10.0);
            poidsUtilises += poids[d + 1];
        }
        sortie[(size_t) k] = (somme > 0.0 && poidsUtilises > 0.0)
                                 ? (float) (10.0 * std::log10 (somme / poidsUtilises))
                                 : niveauVide;
    }
    return sortie;
}

void ecarts (const Courbe& courbe, const Spectre& correction, float& ecart, float& detail) noexcept
{
    ecart = 0.0f;
    detail = 0.0f;
    // `coeurFin` is inclusive, so this asks for three points at least.
    if (! courbe.valide || courbe.coeurFin - courbe.coeurDebut < 2)
        return;

    const int debut = courbe.coeurDebut;
    const int n = courbe.coeurFin - courbe.coeurDebut + 1;
    double e[nbPoints] {};

    double moyenne = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto p = (size_t) (debut + i);
        e[i] = (double) courbe.lisse[p] + (double) correction[p] - (double) courbe.visee[p];
        moyenne += e[i];
    }
    moyenne /= n;

    double carres = 0.0;
    for (int i = 0; i < n; ++i)
    {
        e[i] -= moyenne;
        carres += e[i] * e[i];
    }
    ecart = (float) std::sqrt (carres / n);

    // Gaussian of three quarters of an octave (4.5 grid points), over the core only.
    double residus = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double somme = 0.0, poids = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double d = (j - i) / 4.5;
            const double g = std::exp (-0.5 * d * d);
            somme += e[i] * g;
            poids += g;
        }
        // Dividing by `poids` renormalises the Gaussian where the core's edges cut it.
        const double r = e[j] - somme / poids;
        residus += r * r;
    }
    detail = (float) std::sqrt (residus / n);
}

double poidsK (double frequence) noexcept
{
    using nombres::pi;
    const std::complex<double> s (0.0, 2.0 * pi * frequence);

    // High shelf of the pre-filter.
    const double v = std::pow (10.0, 3.99984 / 20.0);
    const double vb = std::pow (v, 0.4996);
    const double w0 = 2.0 * pi * 1681.97, q = 0.7071;
    const auto h1 = (v * s * s + vb * (w0 / q) * s + w0 * w0) / (s * s + (w0 / q) * s + w0 * w0);

    // RLB high-pass.
    const double w1 = 2.0 * pi * 38.13, q1 = 0.5003;
    const auto h2 = (s * s) / (s * s + (w1 / q1) * s + w1 * w1);

    const double m1 = std::norm (h1), m2 = std::norm (h2);
    if (std::isinf (m1) || std::isinf (m2))
        return HUGE_VAL;
    return m1 * m2;
}

EnergieK energieK (const Spectre& spectre, double fs) noexcept
{
    EnergieK e;
    for (int i = 0; i < nbPoints; ++i)
    {
        const double f = frequencePoint (i);
        if (f < limiteSpectre (fs) && depasseSeuilVide (spectre[(size_t) i]))
        {
            e.points[(size_t) i] = poidsK (f) * std::pow (10.0, spectre[(size_t) i] / 10.0);
            e.totale += e.points[(size_t) i];
        }
    }
    return e;
}
} // namespace matcheq
