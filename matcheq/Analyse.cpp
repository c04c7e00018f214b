#include "Analyse.h"
#include "Grille.h"
#include "Numerique.h"

#include <algorithm>
#include <cmath>

// The worker's analysis of the captured audio: set-up for a sample rate, the work done on
// every captured frame (level blocks, attacks, stereo width, windowed FFT frames sorted into
// level cells) and the reading of those cells.
namespace matcheq
{
namespace
{

/** In-place radix-2 decimation-in-time FFT of `x`, already in bit-reversed order. */
void transformer (std::complex<double>* x, int n, const std::complex<double>* rotations) noexcept
{
    for (int taille = 2; taille <= n; taille *= 2)
    {
        const int moitie = taille / 2;
        const int saut = n / taille;
        for (int groupe = 0; groupe < n; groupe += taille)
        {
            std::complex<double>* a = x + groupe;
            std::complex<double>* b = a + moitie;
            for (int j = 0; j < moitie; ++j)
            {
                const std::complex<double> r = rotations[j * saut];
                // The product written out: the library's operator* takes a slow path for
                // NaN results that buys nothing here, since such frames are thrown away.
                const std::complex<double> t (r.real() * b[j].real() - r.imag() * b[j].imag(),
                                              r.real() * b[j].imag() + r.imag() * b[j].real());
                b[j] = a[j] - t;
                a[j] = a[j] + t;
            }
        }
    }
}

int entierBorne (double x, int bas, int haut) noexcept
{
    if (! (x > bas)) // NaN included
        return bas;
    if (x >= haut)
        return haut;
    return (int) x;
}
} // namespace

void Analyse::preparer (double fs)
{
    // About 170 ms per analysis frame at every rate.
    const double octaves = std::round (std::log2 (fs / 48000.0));
    const int n = octaves <= 0 ? 8192 : (octaves == 1 ? 16384 : 32768);
    tailleFft = n;
    pas = n / 2;
    tailleBloc = std::max (1, entierBorne (std::round (0.01 * fs), 1, 1 << 30));

    int bits = 0;
    while ((1 << bits) < n)
        ++bits;

    fenetre.assign ((size_t) n, 0.0);
    double sommeCarres = 0;
    for (int k = 0; k < n; ++k)
    {
        fenetre[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * nombres::pi * k / n);
        sommeCarres += fenetre[(size_t) k] * fenetre[(size_t) k];
    }
    normalisation = 2.0 / (n * sommeCarres);

    rotations.assign ((size_t) n / 2, {});
    for (int m = 0; m < n / 2; ++m)
        rotations[(size_t) m] = { std::cos (-2.0 * nombres::pi * m / n), std::sin (-2.0 * nombres::pi * m / n) };

    inversionBits.assign ((size_t) n, 0);
    for (int k = 0; k < n; ++k)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((k >> b) & 1) << (bits - 1 - b);
        inversionBits[(size_t) k] = r;
    }

    tamponFft.assign ((size_t) n, {});
    puissance.assign ((size_t) n / 2, 0.0);
    trameGauche.assign ((size_t) n, 0.0f);
    trameDroite.assign ((size_t) n, 0.0f);

    // Each grid point sums the bins inside its sixth-of-an-octave band; a band too narrow to
    // hold a bin borrows from the two bins around its centre, scaled by its width in bins.
    const double espacement = fs / n;
    const int moitie = n / 2;
    debutsPoints.assign (nbPoints + 1, 0);
    poidsBins.clear();
    poidsBins.reserve ((size_t) moitie + 2 * nbPoints);
    for (int p = 0; p < nbPoints; ++p)
    {
        debutsPoints[(size_t) p] = (int) poidsBins.size();
        const double f = frequencePoint (p);
        const double bas = f * 0.9438743126816935;
        const double haut = f * 1.0594630943592953;
        if (haut >= limiteSpectre (fs))
            continue;
        const int m = std::max (1, (int) std::ceil (bas / espacement));
        if (m < moitie && haut > m * espacement)
        {
            for (int bin = m; bin < moitie && haut > bin * espacement; ++bin)
                poidsBins.emplace_back (bin, 1.0);
        }
        else
        {
            const int i = std::max (1, (int) std::floor (f / espacement));
            const double t = std::clamp (f / espacement - i, 0.0, 1.0);
            const double largeur = (haut - bas) / espacement;
            poidsBins.emplace_back (i, (1.0 - t) * largeur);
            if (i + 1 < moitie)
                poidsBins.emplace_back (i + 1, t * largeur);
        }
    }
    debutsPoints[nbPoints] = (int) poidsBins.size();
    // Last, so that a set-up cut short (out of memory) is done again at the next step.
    frequenceAnalyse = fs;
}

void Analyse::reinitialiser() noexcept
{
    positionTrame = remplissage = compteurPas = 0;
    std::fill (trameGauche.begin(), trameGauche.end(), 0.0f);
    std::fill (trameDroite.begin(), trameDroite.end(), 0.0f);
    cases.assign (nbCases, Case {});
    std::fill (std::begin (histoNombre), std::end (histoNombre), 0.0);
    std::fill (std::begin (histoEnergie), std::end (histoEnergie), 0.0);
    blocMilieu = trameMilieu = trameCote = 0;
    nbBloc = attenteAttaque = 0;
    niveauAvant = niveauPrecedent = -200;
    nbAttaques = trames = 0;
    premiereTrame = -1;
}

void Analyse::capterTrame (float gauche, float droite) noexcept
{
    const auto n = (std::uint64_t) tailleFft;
    trameGauche[(size_t) positionTrame] = gauche;
    trameDroite[(size_t) positionTrame] = droite;
    positionTrame = (positionTrame + 1) % n;
    if (remplissage < n)
        ++remplissage;

    const double milieu = 0.5 * ((double) gauche + (double) droite);
    const double cote = 0.5 * ((double) gauche - (double) droite);
    trameCote += cote * cote;
    blocMilieu += milieu * milieu;
    trameMilieu += milieu * milieu;
    ++nbBloc;

    if (nbBloc >= tailleBloc)
    {
        double carreMoyen = blocMilieu / tailleBloc;
        // A block spoilt by a non-finite sample counts as a silent one rather than
        // poisoning the histogram's energy sums.
        if (! std::isfinite (carreMoyen))
            carreMoyen = 0;
        const double niveau = carreMoyen > 1e-20 ? 10.0 * std::log10 (carreMoyen) : -200.0;
        const int b = entierBorne (std::floor (niveau + 130.0), 0, 139);
        histoNombre[b] += 1;
        histoEnergie[b] += carreMoyen;

        // An attack is a rise of more than 8 dB over the block two steps back; the next four
        // blocks cannot count, so there is at most one per 50 ms.
        if (attenteAttaque > 0)
            --attenteAttaque;
        else if (niveau > -50.0 && niveau - niveauAvant > 8.0)
        {
            nbAttaques += 1;
            attenteAttaque = 4;
        }
        niveauAvant = niveauPrecedent;
        niveauPrecedent = niveau;
        blocMilieu = 0;
        nbBloc = 0;
    }

    ++compteurPas;
    if (compteurPas >= (std::uint64_t) pas && remplissage >= n)
    {
        compteurPas = 0;
        trames += 1;
        analyserTrame();
    }
}

void Analyse::analyserTrame() noexcept
{
    const int n = tailleFft;
    const auto masque = (std::uint64_t) n - 1;

    // Both channels travel in one complex transform: left real, right imaginary.
    for (int k = 0; k < n; ++k)
    {
        const auto j = (size_t) ((positionTrame + (std::uint64_t) k) & masque);
        tamponFft[(size_t) inversionBits[(size_t) k]] = fenetre[(size_t) k] * std::complex<double> (trameGauche[j], trameDroite[j]);
    }
    transformer (tamponFft.data(), n, rotations.data());

    // |X[k]|² + |X[N − k]|² is twice the sum of the two channels' powers in bin k.
    double total = 0;
    for (int k = 1; k < n / 2; ++k)
    {
        const std::complex<double> a = tamponFft[(size_t) k];
        const std::complex<double> b = tamponFft[(size_t) (n - k)];
        const double p = 0.25 * (a.real() * a.real() + a.imag() * a.imag() + b.real() * b.real() + b.imag() * b.imag())
                         * normalisation;
        puissance[(size_t) k] = p;
        total += p;
    }

    // Silent frames are ignored, and so are frames spoilt by a non-finite sample: one of them
    // would otherwise poison its level cell, and with it the whole listen.
    if (! std::isfinite (total) || total <= 1e-20 || 10.0 * std::log10 (total) < -119.0)
    {
        trameMilieu = 0;
        trameCote = 0;
        return;
    }

    const double niveau = 10.0 * std::log10 (total);
    if (niveau > -70.0 && premiereTrame < 0)
        premiereTrame = trames;

    Case& cellule = cases[(size_t) entierBorne (std::floor ((niveau + 120.0) / 2.0), 0, nbCases - 1)];
    cellule.nombre += 1;
    cellule.energie += total;
    cellule.milieu += trameMilieu;
    cellule.cote += trameCote;
    trameMilieu = 0;
    trameCote = 0;
    for (int p = 0; p < nbPoints; ++p)
    {
        double somme = 0;
        for (int q = debutsPoints[(size_t) p]; q < debutsPoints[(size_t) p + 1]; ++q)
            somme += puissance[(size_t) poidsBins[(size_t) q].first] * poidsBins[(size_t) q].second;
        cellule.bandes[p] += somme;
    }
}

Analyse::MesureSon Analyse::mesurerSon() const noexcept
{
    MesureSon mesure;
    const double fs = frequenceAnalyse;
    if (! (fs > 0))
        return mesure;

    double energie = 0, nombre = 0;
    for (const Case& c : cases)
        if (c.nombre > 0 && 10.0 * std::log10 (c.energie / c.nombre) > -70.0)
        {
            energie += c.energie;
            nombre += c.nombre;
        }
    if (nombre > 0)
        mesure.seuil = 10.0 * std::log10 (energie / nombre) - 20.0;

    double nombreEntendu = 0;
    for (size_t c = 0; c < cases.size() && c < (size_t) nbCases; ++c)
    {
        const Case& cellule = cases[c];
        mesure.entendues[c] = cellule.nombre > 0 && 10.0 * std::log10 (cellule.energie / cellule.nombre) >= mesure.seuil;
        if (mesure.entendues[c])
            nombreEntendu += cellule.nombre;
    }
    mesure.secondes = nombreEntendu * pas / fs;
    mesure.ecoulees = premiereTrame >= 0 ? (trames - premiereTrame) * pas / fs : 0.0;
    return mesure;
}

Spectre Analyse::moyenneCases (const std::array<bool, nbCases>& retenues, double& nombre) const noexcept
{
    double sommes[nbPoints] {};
    nombre = 0;
    for (size_t c = 0; c < cases.size() && c < retenues.size(); ++c)
    {
        if (! retenues[c])
            continue;
        nombre += cases[c].nombre;
        for (int p = 0; p < nbPoints; ++p)
            sommes[p] += cases[c].bandes[p];
    }

    Spectre spectre;
    for (int p = 0; p < nbPoints; ++p)
        spectre[(size_t) p] = nombre > 0 && sommes[p] > 0 ? (float) (10.0 * std::log10 (sommes[p] / nombre)) : niveauVide;
    return spectre;
}
} // namespace matcheq
