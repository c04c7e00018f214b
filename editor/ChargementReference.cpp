#include "ChargementReference.h"

namespace
{
/** Frames read and learned at a time: small enough for the thread to stop promptly. */
constexpr int tranche = 16384;
} // namespace

ChargementReference::ChargementReference() : juce::Thread ("Nuvel reference")
{
    formats.registerBasicFormats();
}

ChargementReference::~ChargementReference()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

juce::String ChargementReference::motifs() const
{
    return formats.getWildcardForAllFormats();
}

bool ChargementReference::estAudio (const juce::File& f) const
{
    return ! f.isDirectory() && formats.findFormatForFileExtension (f.getFileExtension()) != nullptr;
}

void ChargementReference::lancer (const juce::File& f)
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    {
        const std::lock_guard<std::mutex> garde (verrou);
        resultat.reset();
    }
    fichier = f;
    nomFichier = f.getFileName();
    avance = 0.0f;
    actif = true;
    startThread (juce::Thread::Priority::low);
}

std::optional<matcheq::ReferenceApprise> ChargementReference::prendre()
{
    std::optional<matcheq::ReferenceApprise> pris;
    {
        const std::lock_guard<std::mutex> garde (verrou);
        pris.swap (resultat);
    }
    if (pris)
        actif = false;
    return pris;
}

void ChargementReference::run()
{
    auto appris = apprendre();
    if (threadShouldExit())
        return; // abandoned: nobody waits for it
    const std::lock_guard<std::mutex> garde (verrou);
    resultat = std::move (appris);
}

matcheq::ReferenceApprise ChargementReference::apprendre()
{
    matcheq::ReferenceApprise refus;
    const std::unique_ptr<juce::AudioFormatReader> lecteur (formats.createReaderFor (fichier));
    if (lecteur == nullptr)
    {
        refus.raison = "le fichier n'est pas un son que je sais lire";
        return refus;
    }

    const int nbCanaux = (int) juce::jmin (lecteur->numChannels, 2u);
    const juce::int64 longueur = lecteur->lengthInSamples;
    matcheq::ApprentissageReference apprentissage;
    apprentissage.preparer (lecteur->sampleRate);
    juce::AudioBuffer<float> tampon (juce::jmax (nbCanaux, 1), tranche);
    if (nbCanaux == 0)
        apprentissage.ajouter (nullptr, 0, 0);
    for (juce::int64 position = 0; nbCanaux > 0 && position < longueur && ! threadShouldExit(); position += tranche)
    {
        const int n = (int) juce::jmin ((juce::int64) tranche, longueur - position);
        if (! lecteur->read (&tampon, 0, n, position, true, nbCanaux > 1))
        {
            refus.raison = "le fichier n'a pas pu être lu jusqu'au bout";
            return refus;
        }
        apprentissage.ajouter (tampon.getArrayOfReadPointers(), nbCanaux, n);
        avance = (float) ((double) (position + n) / (double) longueur);
    }
    return apprentissage.terminer (nomFichier.toStdString());
}
