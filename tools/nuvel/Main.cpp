// nuvel: the plug-in's processor run offline on an audio file. It listens to the file as a
// host would play it, lets the engine recognise the instrument and design its correction,
// then renders the whole file with the correction in place and reports what it found.

#include "Alternance.h"
#include "Audio.h"
#include "Echec.h"
#include "Exemple.h"
#include "Fichiers.h"
#include "Image.h"
#include "Options.h"
#include "Rapport.h"
#include "Session.h"
#include "Texte.h"
#include "matcheq/Reference.h"
#include "plugin/Etat.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
using Horloge = std::chrono::steady_clock;

double secondesDepuis (Horloge::time_point debut)
{
    return std::chrono::duration<double> (Horloge::now() - debut).count();
}

/** Every file the run writes must differ from what it reads and from each other: writing
    over the input or the reference would lose it. */
void verifierSorties (const Options& o)
{
    const std::pair<const char*, const std::string*> sorties[] = {
        { "la sortie", &o.sortie }, { "le rapport", &o.rapport }, { "l'état", &o.etat }, { "l'image", &o.image }, { "le fichier avant/après", &o.ab }
    };
    for (size_t i = 0; i < std::size (sorties); ++i)
    {
        const auto& [nom, chemin] = sorties[i];
        if (chemin->empty())
            continue;
        if (memeFichier (*chemin, o.entree))
            throw Echec (Echec::usage, std::string (nom) + " ne peut pas être le fichier d'entrée : "
                                           + texte::guillemets (*chemin) + " (il serait perdu)");
        if (! o.reference.empty() && memeFichier (*chemin, o.reference))
            throw Echec (Echec::usage, std::string (nom) + " ne peut pas être la référence : " + texte::guillemets (*chemin)
                                           + " (elle serait perdue)");
        if (! o.depuisEtat.empty() && memeFichier (*chemin, o.depuisEtat))
            throw Echec (Echec::usage, std::string (nom) + " ne peut pas être l'état lu par --depuis-etat : "
                                           + texte::guillemets (*chemin));
        for (size_t j = 0; j < i; ++j)
            if (! sorties[j].second->empty() && memeFichier (*chemin, *sorties[j].second))
                throw Echec (Echec::usage, std::string (sorties[j].first) + " et " + nom + " visent le même fichier : "
                                               + texte::guillemets (*chemin));
    }
}

/** A saved state as a host would hand it back: the binary block `--etat` wrote.
    @throws Echec (fichier) when the file is not one. */
juce::MemoryBlock lireEtat (const std::string& chemin)
{
    const juce::File fichier (juce::File::getCurrentWorkingDirectory().getChildFile (texte::utf8 (chemin)));
    if (! fichier.existsAsFile())
        throw Echec (Echec::fichier, "état introuvable : " + texte::guillemets (chemin));
    // Not read at all when it is larger than any state can be.
    if (fichier.getSize() > enveloppeEtat::octetsMax)
        throw Echec (Echec::fichier, texte::guillemets (chemin) + " n'est pas un état enregistré de Nuvel (trop gros)");

    juce::MemoryBlock donnees;
    if (! fichier.loadFileAsData (donnees))
        throw Echec (Echec::fichier, "lecture impossible de l'état " + texte::guillemets (chemin));
    if (enveloppeEtat::lire (donnees.getData(), (int) donnees.getSize()) == nullptr)
        throw Echec (Echec::fichier, texte::guillemets (chemin) + " n'est pas un état enregistré de Nuvel");
    return donnees;
}

/** The recording `--reference` names, read whole by the same reader as the input, at its own
    rate, and learned as the engine learns a track; shown by its file's name.
    @throws Echec (fichier) when it cannot be read or holds too little sound to learn. */
matcheq::Reference lireReference (Formats& formats, const std::string& chemin)
{
    auto ouvrir = [&] {
        try
        {
            return formats.ouvrir (chemin);
        }
        catch (const Echec& e)
        {
            throw Echec (e.code, std::string ("référence : ") + e.what());
        }
    };
    const auto e = ouvrir();

    matcheq::ApprentissageReference apprentissage;
    apprentissage.preparer (e.frequence);
    juce::AudioBuffer<float> tampon (e.canaux, 1 << 16);
    for (juce::int64 debut = 0; debut < e.longueur; debut += tampon.getNumSamples())
    {
        const int n = (int) std::min<juce::int64> (tampon.getNumSamples(), e.longueur - debut);
        if (! e.lecteur->read (&tampon, 0, n, debut, true, true))
            throw Echec (Echec::fichier, "lecture interrompue de la référence " + texte::guillemets (chemin));
        apprentissage.ajouter (tampon.getArrayOfReadPointers(), e.canaux, n);
    }

    const auto nom = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (chemin.c_str())).getFileName();
    auto apprise = apprentissage.terminer (nom.toStdString());
    if (! apprise.acceptee)
        throw Echec (Echec::fichier, apprise.raison + " (" + texte::guillemets (chemin) + ")");
    return apprise.reference;
}

int ecrireExemple (const std::string& chemin)
{
    Formats formats;
    FichierProvisoire fichier (chemin);
    const auto son = fabriquerExemple();
    {
        auto ecrivain = formats.ecrivain (chemin, fichier.fichier(), frequenceExemple, son.getNumChannels(), 24);
        if (! ecrivain->writeFromAudioSampleBuffer (son, 0, son.getNumSamples()))
            throw Echec (Echec::fichier, "écriture impossible de " + texte::guillemets (chemin));
    }
    fichier.valider();
    std::printf ("%s : %s s de mix synthétisé, stéréo, %s Hz, 24 bits\n", chemin.c_str(),
                 texte::nombre (son.getNumSamples() / frequenceExemple, 1, texte::Arrondi::auPair).c_str(),
                 texte::entier (std::llround (frequenceExemple)).c_str());
    return 0;
}

int corriger (MatchProcessor& processeur, const Options& o)
{
    verifierSorties (o);

    Formats formats;
    auto entree = formats.ouvrir (o.entree);
    formats.verifierExtension (entree, o.sortie);
    if (! o.ab.empty())
        formats.verifierExtension (entree, o.ab);
    juce::MemoryBlock etat;
    if (! o.depuisEtat.empty())
        etat = lireEtat (o.depuisEtat);
    matcheq::Reference reference;
    if (! o.reference.empty())
        reference = lireReference (formats, o.reference);

    // Every output exists from here on under a temporary name, which proves it writable
    // before the work starts; they all take their real names only once everything succeeded.
    FichierProvisoire audio (o.sortie);
    auto provisoire = [] (const std::string& chemin) {
        return chemin.empty() ? nullptr : std::make_unique<FichierProvisoire> (chemin);
    };
    auto rapportJson = provisoire (o.rapport);
    auto etatFinal = provisoire (o.etat);
    auto image = provisoire (o.image);
    auto ab = provisoire (o.ab);
    auto ecrivain = formats.ecrivain (entree, audio.fichier());

    Progression progression;
    Session session (processeur, entree, progression);
    session.preparer (o.reglages, o.nom);

    Resultat r;
    r.entree = &entree;
    r.sortie = o.sortie;
    r.depuisEtat = o.depuisEtat;
    r.reference = o.reference;

    // The reference goes in before the listen, whose design then uses it; a restored state
    // would replace a choice made before it, so there it comes after and is designed for.
    auto debut = Horloge::now();
    if (o.depuisEtat.empty())
    {
        if (reference.presente)
            session.choisirReference (reference);
        session.ecouter();
    }
    else
    {
        session.restaurer (etat, o.reglages);
        if (reference.presente)
            session.choisirReference (reference);
    }
    session.installerCorrection();
    r.dureeEcoute = secondesDepuis (debut);

    debut = Horloge::now();
    r.mesures = session.rendre (*ecrivain, o.sortie);
    ecrivain.reset(); // completes the file's header
    r.dureeRendu = secondesDepuis (debut);
    if (formats.longueurRelue (audio.fichier()) != entree.longueur)
        throw Echec (Echec::fichier, "le fichier écrit ne se relit pas entier : " + texte::guillemets (o.sortie));

    if (ab != nullptr)
    {
        // The engine keeps the loudness; what little it moved is taken back here, measured by
        // the same meter as the report's, so that neither side wins by being louder.
        const auto& m = r.mesures;
        r.ab = o.ab;
        r.gainAb = std::isfinite (m.sonieEntree) && std::isfinite (m.sonieSortie) ? m.sonieEntree - m.sonieSortie : 0.0;
        auto original = formats.ouvrir (o.entree);
        auto corrige = formats.ouvrir (audio.fichier().getFullPathName().toStdString());
        auto ecrivainAb = formats.ecrivain (entree, ab->fichier());
        if (! ecrireAlternance (*original.lecteur, *corrige.lecteur, juce::Decibels::decibelsToGain ((float) r.gainAb),
                                *ecrivainAb))
            throw Echec (Echec::fichier, "écriture impossible de " + texte::guillemets (o.ab));
    }

    r.secondesJouees = session.secondesJouees();
    r.instantane = session.instantane();

    if (etatFinal != nullptr)
    {
        juce::MemoryBlock bloc;
        processeur.getStateInformation (bloc);
        etatFinal->ecrire (bloc.getData(), bloc.getSize());
    }
    if (image != nullptr)
    {
        const auto png = imageEditeur (processeur);
        image->ecrire (png.getData(), png.getSize());
    }
    const Rapport rapport (processeur, r);
    if (rapportJson != nullptr)
    {
        const auto json = (juce::JSON::toString (rapport.json(), false, 6) + "\n").toStdString();
        rapportJson->ecrire (json.data(), json.size());
    }

    audio.valider();
    for (auto* f : { rapportJson.get(), etatFinal.get(), image.get(), ab.get() })
        if (f != nullptr)
            f->valider();

    std::fputs (rapport.texte().c_str(), stdout);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The framework's message manager: the parameters and the editor expect one.
    juce::ScopedJuceInitialiser_GUI framework;
    nettoyerSiInterrompu();

    try
    {
        MatchProcessor processeur;
        const auto options = lireOptions (argc, argv, processeur);
        if (options.aide)
        {
            std::fputs (texteAide (processeur).c_str(), stdout);
            return 0;
        }
        if (options.version)
        {
            std::printf ("nuvel %s\n", NUVEL_VERSION);
            return 0;
        }
        if (! options.exemple.empty())
            return ecrireExemple (options.exemple);
        return corriger (processeur, options);
    }
    catch (const Echec& e)
    {
        std::fprintf (stderr, "nuvel : %s\n", e.what());
        if (e.code == Echec::usage)
            std::fputs ("(nuvel --help pour l'aide)\n", stderr);
        return e.code;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "nuvel : erreur inattendue : %s\n", e.what());
        return Echec::fichier;
    }
}
