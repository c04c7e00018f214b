#pragma once

#include "Audio.h"
#include "Progression.h"
#include "Sonie.h"
#include "plugin/PluginProcessor.h"

#include <optional>
#include <string>

/** What the render measured on both sides of the processor. */
struct Mesures
{
    double sonieEntree = 0, sonieSortie = 0; ///< integrated loudness, LUFS
    float creteEntree = 0, creteSortie = 0;  ///< sample peaks, linear
    juce::int64 ecretes = 0;                 ///< output samples beyond full scale
};

/** The plug-in's processor driven over one file as a host would play it: prepared for the
    file's rate and channels, fed block by block while its worker listens, then run over the
    whole file from its start. Every sample goes through `processBlock`, the very entry point
    the hosts call. */
class Session
{
public:
    Session (MatchProcessor& processeur, Entree& entree, Progression& progression);

    /** Mono or stereo to match the file, the command line's parameters, the track name; then
        `prepareToPlay`, and a wait until the worker has set its analysis up for the rate (it
        drops whatever was captured before, so nothing may be fed earlier). */
    void preparer (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages,
                   const std::optional<std::string>& nom);

    /** Plays the file offline, looping, until the listen ends and the correction is published:
        the processor's offline path keeps every block waiting for the worker, so the file goes
        as fast as the worker analyses it. @throws Echec (fichier) when the file holds no sound
        the engine can count. */
    void ecouter();

    /** Hands a saved state to the processor, then sets the command line's parameters again
        (they win over the state's), and waits until the worker has put the correction in place.
        @throws Echec (fichier) when the state holds no learned profile. */
    void restaurer (const juce::MemoryBlock& etat,
                    const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages);

    /** Puts `reference` in force. Before the listen, the worker takes it in its next step and
        the listen's design is made against it; after a restore, the worker designs anew for it
        and this waits until that correction is published. @throws Echec (fichier) */
    void choisirReference (const matcheq::Reference& reference);

    /** Plays silence until the published correction has fully faded in, then clears the
        filters' memories: the render starts as a host's playback would after the fade. */
    void installerCorrection();

    /** Renders the whole file from its start into `ecrivain`. @throws Echec (fichier) */
    [[nodiscard]] Mesures rendre (juce::AudioFormatWriter& ecrivain, const std::string& nomSortie);

    /** A copy of the engine's latest snapshot. */
    [[nodiscard]] matcheq::Instantane instantane();

    /** Seconds of the file played during the listen (more than its length when it looped). */
    [[nodiscard]] double secondesJouees() const noexcept { return (double) nourris / entree.frequence; }

private:
    void lireEnBoucle (juce::AudioBuffer<float>& tampon);
    void appliquer (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& reglages);

    static constexpr int tailleBloc = 4096;

    MatchProcessor& processeur;
    Entree& entree;
    Progression& progression;
    juce::int64 position = 0; ///< next frame of the file to play while listening
    juce::int64 nourris = 0;  ///< frames played while listening
    juce::MidiBuffer midi;
};
