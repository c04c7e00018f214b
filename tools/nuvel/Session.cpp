#include "Session.h"

#include "Echec.h"
#include "Texte.h"
#include "matcheq/Durees.h"
#include "matcheq/Instantane.h"

#include <chrono>
#include <cmath>

namespace
{
using Horloge = std::chrono::steady_clock;

/** How long the worker may take to do what it was asked before the tool gives up on it. */
constexpr double delaiTravailleur = 20.0;
} // namespace

Session::Session (MatchProcessor& p, Entree& e, Progression& prog) : processeur (p), entree (e), progression (prog)
{
}

matcheq::Instantane Session::instantane()
{
    return processeur.lectureMoteur().copierInstantane();
}

void Session::appliquer (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages)
{
    for (const auto& [parametre, valeur] : reglages)
        parametre->setValueNotifyingHost (parametre->convertTo0to1 (valeur));
}

void Session::preparer (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages,
                        const std::optional<std::string>& nom)
{
    const auto disposition = entree.canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (disposition);
    l.outputBuses.add (disposition);
    if (! processeur.setBusesLayout (l))
        throw Echec (Echec::fichier, "le processeur refuse " + std::to_string (entree.canaux) + " canaux");

    appliquer (reglages);

    if (nom.has_value())
    {
        juce::AudioProcessor::TrackProperties piste;
        piste.name = texte::utf8 (*nom);
        processeur.updateTrackProperties (piste);
    }

    // The worker sets its analysis up for the new rate, and publishes a snapshot, in its next step.
    processeur.setNonRealtime (true);
    processeur.setRateAndBufferSizeDetails (entree.frequence, tailleBloc);
    processeur.prepareToPlay (entree.frequence, tailleBloc);
    if (! processeur.attendreRepos (delaiTravailleur))
        throw Echec (Echec::fichier, "le moteur ne démarre pas (fil d'analyse arrêté ?)");
}

void Session::lireEnBoucle (juce::AudioBuffer<float>& tampon)
{
    int fait = 0;
    while (fait < tampon.getNumSamples())
    {
        const int n = (int) std::min<juce::int64> (tampon.getNumSamples() - fait, entree.longueur - position);
        entree.lecteur->read (&tampon, fait, n, position, true, true);
        fait += n;
        position += n;
        if (position >= entree.longueur)
            position = 0;
    }
}

void Session::ecouter()
{
    const auto& moteur = processeur.lectureMoteur();
    const double fs = entree.frequence;
    juce::AudioBuffer<float> tampon (entree.canaux, tailleBloc);

    // After one whole pass (at least a second, so that a very short file fills an analysis
    // frame), and half a second more for the worker's next quarter-second count, a file that
    // has not brought a single loud frame holds nothing to learn.
    const auto passe = std::max<juce::int64> (entree.longueur, (juce::int64) fs) + (juce::int64) (0.5 * fs);
    // A file with a little sound lost in long silence adds up its 20 s over several passes;
    // past this much playing, it will not.
    const auto plafond = std::max<juce::int64> (4 * entree.longueur, (juce::int64) (3600.0 * fs));
    auto dernierRegard = Horloge::now();

    // The processor renders offline: each block returns once the worker has analysed it, and
    // the block in which the listen ends only once the correction is designed and published.
    // The file thus plays as fast as the worker goes, and none of it is lost.
    while (moteur.enEcoute())
    {
        lireEnBoucle (tampon);
        processeur.processBlock (tampon, midi);
        nourris += tailleBloc;

        // The worker has taken everything played: its snapshot is up to date.
        const bool regard = Horloge::now() - dernierRegard > std::chrono::milliseconds (50);
        if (! regard && nourris < passe)
            continue;
        dernierRegard = Horloge::now();

        const auto vu = instantane();
        progression.ecoute (vu.secondesSon, matcheq::durees::ecoute);
        if (! moteur.enEcoute())
            break;
        if (nourris >= passe && vu.phase == matcheq::phases::attenteSon && vu.secondesEcoulees <= 0.0 && vu.secondesSon <= 0.0)
            throw Echec (Echec::fichier, "aucun son à apprendre dans " + texte::guillemets (entree.chemin)
                                             + " : le fichier est muet ou trop faible");
        if (nourris >= plafond)
            throw Echec (Echec::fichier, "l'écoute n'aboutit pas : trop peu de son dans le fichier ("
                                             + texte::nombre (vu.secondesSon, 1, texte::Arrondi::auPair) + " s comptées après "
                                             + texte::nombre (secondesJouees(), 0, texte::Arrondi::loinDeZero) + " s jouées)");
    }

    if (instantane().phase != matcheq::phases::appliquee)
        throw Echec (Echec::fichier, "le moteur n'a pas terminé la conception de la correction");
    progression.effacer();
}

void Session::restaurer (const juce::MemoryBlock& etat,
                         const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages)
{
    processeur.setStateInformation (etat.getData(), (int) etat.getSize());
    appliquer (reglages);

    // In its next step the worker takes the restored profile over, then designs its correction
    // anew for the parameters just set if they differ from the saved ones, and publishes both.
    const bool repos = processeur.attendreRepos (delaiTravailleur);
    if (! processeur.lectureMoteur().profilEnVigueur().appris)
        throw Echec (Echec::fichier, "l'état ne contient aucun profil appris : rien à appliquer");
    if (! repos || instantane().phase != matcheq::phases::appliquee)
        throw Echec (Echec::fichier, "le moteur n'a pas repris l'état enregistré");
}

void Session::choisirReference (const matcheq::Reference& reference)
{
    processeur.choisirReference (reference);
    // The step that takes the choice is over once the worker is at rest again: before a listen
    // it only keeps the reference, after a restore it has also designed and published.
    if (! processeur.attendreRepos (delaiTravailleur))
        throw Echec (Echec::fichier, "le moteur ne prend pas la référence (fil d'analyse arrêté ?)");
    if (processeur.lectureMoteur().profilEnVigueur().appris && instantane().phase != matcheq::phases::appliquee)
        throw Echec (Echec::fichier, "le moteur n'a pas conçu la correction pour la référence");
}

void Session::installerCorrection()
{
    const auto& moteur = processeur.lectureMoteur();
    juce::AudioBuffer<float> silence (entree.canaux, tailleBloc);
    const auto plafond = (juce::int64) (30.0 * entree.frequence);
    juce::int64 joues = 0;

    // The first block takes the published correction and starts its fade (3 s after a
    // listen, less after a restore); the fade is over when its progress reads exactly 1.
    do
    {
        silence.clear();
        processeur.processBlock (silence, midi);
        joues += tailleBloc;
        if (joues > plafond)
            throw Echec (Echec::fichier, "la correction ne s'installe pas");
    } while (moteur.fondu() < 1.0f);

    processeur.reset();
}

Mesures Session::rendre (juce::AudioFormatWriter& ecrivain, const std::string& nomSortie)
{
    juce::AudioBuffer<float> tampon (entree.canaux, tailleBloc);
    Sonie avant (entree.canaux, entree.frequence), apres (entree.canaux, entree.frequence);

    for (juce::int64 debut = 0; debut < entree.longueur; debut += tailleBloc)
    {
        const int n = (int) std::min<juce::int64> (tailleBloc, entree.longueur - debut);
        if (! entree.lecteur->read (&tampon, 0, n, debut, true, true))
            throw Echec (Echec::fichier, "lecture interrompue du fichier d'entrée");

        // The last block is shorter: the processor sees exactly its samples, as from a host.
        juce::AudioBuffer<float> bloc (tampon.getArrayOfWritePointers(), entree.canaux, n);
        avant.ajouter (bloc, n);
        processeur.processBlock (bloc, midi);
        apres.ajouter (bloc, n);

        if (! ecrivain.writeFromAudioSampleBuffer (bloc, 0, n))
            throw Echec (Echec::fichier, "écriture impossible de " + texte::guillemets (nomSortie) + " (disque plein ?)");
        progression.rendu ((double) (debut + n) / (double) entree.longueur);
    }
    progression.effacer();

    Mesures m;
    m.sonieEntree = avant.integree();
    m.sonieSortie = apres.integree();
    m.creteEntree = avant.crete();
    m.creteSortie = apres.crete();
    m.ecretes = ecrivain.isFloatingPoint() ? 0 : apres.depassements();
    return m;
}
