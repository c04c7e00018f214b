#include "Audio.h"

#include "Echec.h"
#include "Texte.h"
#include "plugin/CompatJuce.h"

#include <sys/stat.h>

Formats::Formats()
{
    gestionnaire.registerBasicFormats();
}

std::string Formats::extensions() const
{
    // Turns a JUCE wildcard list such as "*.wav;*.aiff" into ".wav, .aiff".
    return gestionnaire.getWildcardForAllFormats().replace ("*", "").replace (";", ", ").toStdString();
}

Entree Formats::ouvrir (const std::string& chemin)
{
    const auto nom = texte::guillemets (chemin);
    struct stat s
    {};
    if (::stat (chemin.c_str(), &s) != 0)
        throw Echec (Echec::fichier, "fichier introuvable : " + nom);
    if (S_ISDIR (s.st_mode))
        throw Echec (Echec::fichier, nom + " est un dossier, pas un fichier audio");

    const juce::File fichier (juce::File::getCurrentWorkingDirectory().getChildFile (texte::utf8 (chemin)));
    if (! fichier.hasReadAccess())
        throw Echec (Echec::fichier, "lecture interdite : " + nom);

    Entree e;
    e.chemin = chemin;
    e.lecteur.reset (gestionnaire.createReaderFor (fichier));
    if (e.lecteur == nullptr)
        throw Echec (Echec::fichier, "format illisible ou non pris en charge : " + nom + " (formats lus : "
                                         + extensions() + ")");

    for (int i = 0; i < gestionnaire.getNumKnownFormats(); ++i)
        if (gestionnaire.getKnownFormat (i)->getFormatName() == e.lecteur->getFormatName())
            e.format = gestionnaire.getKnownFormat (i);
    if (e.format == nullptr)
        throw Echec (Echec::fichier, "format non pris en charge en écriture : " + nom);

    e.nomFormat = e.format->getFileExtensions()[0].trimCharactersAtStart (".").toUpperCase().toStdString();
    e.canaux = (int) e.lecteur->numChannels;
    e.frequence = e.lecteur->sampleRate;
    e.bits = (int) e.lecteur->bitsPerSample;
    e.longueur = e.lecteur->lengthInSamples;

    if (e.canaux < 1 || e.canaux > 2)
        throw Echec (Echec::fichier, nom + " a " + std::to_string (e.canaux)
                                         + " canaux : le plug-in prend une piste mono ou stéréo");
    // The engine treats a rate of 1000 Hz or less as 48 kHz: such a file would be mangled.
    if (! (e.frequence > 1000.0 && e.frequence <= 768000.0))
        throw Echec (Echec::fichier, "fréquence d'échantillonnage non prise en charge : "
                                         + texte::nombre (e.frequence, 0, texte::Arrondi::loinDeZero) + " Hz dans " + nom);
    if (e.longueur <= 0)
        throw Echec (Echec::fichier, nom + " ne contient aucun son : aucun échantillon");
    return e;
}

void Formats::verifierExtension (const Entree& entree, const std::string& sortie)
{
    const auto extension = juce::File::createFileWithoutCheckingPath (texte::utf8 (sortie)).getFileExtension();
    auto* format = gestionnaire.findFormatForFileExtension (extension);
    // Only an extension known to belong to another format is refused. For a WAV input, ".aiff"
    // throws, while an unknown or absent extension passes and the file is still written as WAV.
    if (format != nullptr && format != entree.format)
        throw Echec (Echec::usage, "la sortie s'écrit au format de l'entrée (" + entree.nomFormat + ") : "
                                       + texte::guillemets (sortie) + " porte l'extension d'un autre format");
}

namespace
{
std::unique_ptr<juce::FileOutputStream> ouvrirFlux (const juce::File& fichier)
{
    auto flux = std::make_unique<juce::FileOutputStream> (fichier);
    if (flux->failedToOpen())
        throw Echec (Echec::fichier, "impossible d'ouvrir " + texte::guillemets (fichier.getFullPathName().toStdString())
                                         + " : " + flux->getStatus().getErrorMessage().toStdString());
    // FileOutputStream opens an existing file at its end, so without these two calls the new audio
    // would follow the old bytes. The previous content is lost before any writer exists.
    flux->setPosition (0);
    flux->truncate();
    return flux;
}
} // namespace

std::unique_ptr<juce::AudioFormatWriter> Formats::ecrivain (const std::string& nom, const juce::File& fichier,
                                                            double frequence, int canaux, int bits)
{
    // The format follows `nom`, not `fichier`, so the file on disk may bear a different name from
    // the one requested.
    const auto extension = juce::File::createFileWithoutCheckingPath (texte::utf8 (nom)).getFileExtension();
    auto* format = gestionnaire.findFormatForFileExtension (extension);
    if (format == nullptr)
        format = gestionnaire.findFormatForFileExtension (".wav");
    std::unique_ptr<juce::OutputStream> flux = ouvrirFlux (fichier);
    auto w = compat::ecrivain (*format, flux, frequence, canaux, bits, {});
    if (w == nullptr)
        throw Echec (Echec::fichier, "impossible d'écrire " + texte::guillemets (nom));
    return w;
}

// Call this once the writer is destroyed, because WAV and AIFF headers receive their final length
// at that point at the latest. A result of −1 stays distinct from 0, a readable file without
// frames.
juce::int64 Formats::longueurRelue (const juce::File& fichier)
{
    std::unique_ptr<juce::AudioFormatReader> lecteur (gestionnaire.createReaderFor (fichier));
    return lecteur != nullptr ? lecteur->lengthInSamples : -1;
}

std::unique_ptr<juce::AudioFormatWriter> Formats::ecrivain (const Entree& entree, const juce::File& fichier)
{
    std::unique_ptr<juce::OutputStream> flux = ouvrirFlux (fichier);
    auto w = compat::ecrivain (*entree.format, flux, entree.frequence, entree.canaux, entree.bits,
                               entree.lecteur->metadataValues);
    if (w == nullptr)
        throw Echec (Echec::fichier, "le format " + entree.nomFormat + " ne s'écrit pas en " + std::to_string (entree.bits)
                                         + " bits, " + std::to_string (entree.canaux) + " canaux, "
                                         + texte::nombre (entree.frequence, 0, texte::Arrondi::loinDeZero) + " Hz");
    return w;
}
