#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** True when the two paths name the same file: the same inode when both exist, otherwise the
    same canonical path (symbolic links and "." / ".." resolved). */
[[nodiscard]] bool memeFichier (const std::string& a, const std::string& b);

/** One output file, written under a hidden temporary name beside its destination and renamed
    over it only by `valider`, so that a failure or an interruption never leaves a half-written
    file and never touches an existing one. Destroyed without `valider` (or on Ctrl-C), it
    leaves nothing behind. */
class FichierProvisoire
{
public:
    /** Creates the temporary file at once, which proves the destination writable.
        @throws Echec (fichier) when it cannot. */
    explicit FichierProvisoire (const std::string& destination);
    ~FichierProvisoire();

    FichierProvisoire (const FichierProvisoire&) = delete;
    FichierProvisoire& operator= (const FichierProvisoire&) = delete;

    /** The temporary file, to write into. */
    [[nodiscard]] juce::File fichier() const { return juce::File (juce::String::fromUTF8 (provisoire.c_str())); }
    [[nodiscard]] const std::string& destination() const noexcept { return cible; }

    /** Writes `donnees` as the whole content. @throws Echec (fichier) */
    void ecrire (const void* donnees, size_t taille);

    /** Flushes the temporary file to disk and renames it over the destination.
        @throws Echec (fichier) */
    void valider();

private:
    std::string cible, provisoire;
    int place = -1; ///< slot in the list the interruption handler cleans
    bool valide = false;
};

/** Installs the handler that removes the temporary files when the program is interrupted. */
void nettoyerSiInterrompu();
