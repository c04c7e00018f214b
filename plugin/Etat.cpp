#include "Etat.h"

#include "GardeXml.h"
#include "Parametres.h"
#include "PluginProcessor.h"
#include "TexteUtf8.h"
#include "matcheq/Reference.h"

#include <cmath>
#include <cstring>
#include <set>

// The saved state: the framework's binary XML wrapper (read by `enveloppeEtat::lire`) around a
// root "NUVEL" that holds the parameter state (its PARAM children, kept by the framework) and,
// as its last child, one APPRIS element with the learned profile and its frozen correction.
// The three 61-point arrays travel as the framework's base-64 text of their little-endian
// float bytes. While a reference is in force, APPRIS holds one REFERENCE child with its
// spectrum (a fourth such array), its name and its seconds of sound; without one, APPRIS has
// no child and is written as it always was.

namespace
{
const juce::Identifier typeAppris ("APPRIS");
const juce::Identifier typeReference ("REFERENCE");
const juce::Identifier typeRacine (enveloppeEtat::racine);
constexpr int octetsSpectre = matcheq::nbPoints * 4;

/** A 61-point array as base-64 text of its little-endian float bytes ("244." then 326 characters). */
juce::String enTexte (const matcheq::Spectre& valeurs)
{
    juce::MemoryBlock octets (octetsSpectre);
    auto* p = static_cast<juce::uint8*> (octets.getData());
    for (int i = 0; i < matcheq::nbPoints; ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &valeurs[(size_t) i], 4);
        for (int b = 0; b < 4; ++b)
            p[4 * i + b] = (juce::uint8) (bits >> (8 * b));
    }
    return octets.toBase64Encoding();
}

/** Decodes a 61-point array written by `enTexte`. False when the text is empty, does not
    announce exactly 244 bytes, or holds a value that is not finite; the destination is then
    left untouched. Otherwise every value is clamped to [lo, hi] and the array is written. */
bool depuisTexte (const juce::String& texte, matcheq::Spectre& destination, float lo, float hi)
{
    if (texte.isEmpty())
        return false;

    // The decoder sizes its block from the count before the point, whatever it is: a count
    // other than ours is refused before it can make the decoder allocate gigabytes.
    const int point = texte.indexOfChar ('.');
    if (point < 0 || texte.substring (0, point).getIntValue() != octetsSpectre)
        return false;

    juce::MemoryBlock octets;
    if (! octets.fromBase64Encoding (texte) || octets.getSize() != (size_t) octetsSpectre)
        return false;

    const auto* p = static_cast<const juce::uint8*> (octets.getData());
    matcheq::Spectre valeurs;
    for (int i = 0; i < matcheq::nbPoints; ++i)
    {
        juce::uint32 bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= (juce::uint32) p[4 * i + b] << (8 * b);
        float v;
        std::memcpy (&v, &bits, 4);
        if (! std::isfinite (v))
            return false;
        valeurs[(size_t) i] = v;
    }

    for (auto& v : valeurs)
        v = juce::jlimit (lo, hi, v);
    destination = valeurs;
    return true;
}

/** A numeric attribute of the APPRIS element: the default when missing, infinite or NaN,
    otherwise its value (the leading number of its text, 0 without one) clamped to [min, max]. */
double lireNombre (const juce::ValueTree& element, const char* nom, double defaut, double min, double max)
{
    const double v = element.getProperty (nom, defaut);
    return std::isfinite (v) ? juce::jlimit (min, max, v) : defaut;
}

/** An attribute of the APPRIS element that holds a parameter's value: its default and range. */
double lireNombre (const juce::ValueTree& element, const char* nom, const matcheq::BornesParametre& bornes)
{
    return lireNombre (element, nom, bornes.defaut, bornes.min, bornes.max);
}

/** The REFERENCE element for a reference in force, attributes in their fixed order. */
juce::ValueTree elementReference (const matcheq::Reference& r)
{
    juce::ValueTree e (typeReference);
    e.setProperty ("spectre", enTexte (r.spectre), nullptr);
    e.setProperty ("nom", textes::utf8 (r.nom), nullptr);
    e.setProperty ("secondes", r.secondes, nullptr);
    return e;
}

/** The APPRIS element for a profile, attributes in their fixed order, with the reference in
    force as its only child. A reference chosen before the end of the first listen is kept
    too: it waits for that listen. */
juce::ValueTree elementAppris (const matcheq::Appris& a)
{
    juce::ValueTree e (typeAppris);
    e.setProperty ("v", 1, nullptr);
    e.setProperty ("appris", a.appris, nullptr);
    if (a.reference.presente)
        e.appendChild (elementReference (a.reference), nullptr);
    if (! a.appris)
        return e;

    e.setProperty ("spectre", enTexte (a.spectre), nullptr);
    e.setProperty ("bruit", enTexte (a.bruit), nullptr);
    e.setProperty ("aBruit", a.aBruit, nullptr);
    e.setProperty ("grave", a.grave, nullptr);
    e.setProperty ("medium", a.medium, nullptr);
    e.setProperty ("aigu", a.aigu, nullptr);
    e.setProperty ("coups", a.coups, nullptr);
    e.setProperty ("attaques", a.attaques, nullptr);
    e.setProperty ("largeur", a.largeur, nullptr);
    e.setProperty ("centroide", a.centroide, nullptr);
    e.setProperty ("secondes", a.secondes, nullptr);
    e.setProperty ("reconnue", a.reconnue, nullptr);
    e.setProperty ("confiance", a.confiance, nullptr);
    e.setProperty ("source", a.source, nullptr);
    e.setProperty ("nom", textes::utf8 (a.nom), nullptr);
    e.setProperty ("note", textes::utf8 (a.note), nullptr);
    e.setProperty ("aCourbe", a.aCourbe, nullptr);
    if (a.aCourbe)
        e.setProperty ("correction", enTexte (a.correction), nullptr);
    e.setProperty ("famille", a.famille, nullptr);
    e.setProperty ("cible", a.cible, nullptr);
    e.setProperty ("pente", (double) a.pente, nullptr);
    return e;
}

/** Whether a reference's name is one the engine names a reference by (`ApprentissageReference`):
    present, at most `longueurNomReference` characters, without control characters. */
bool nomDeReferenceValide (const juce::String& nom)
{
    if (nom.isEmpty() || nom.length() > matcheq::longueurNomReference)
        return false;
    for (auto p = nom.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return false;
    }
    return true;
}

/** The reference the REFERENCE child of an APPRIS element describes, or none (`presente`
    false) when there is no such child or it is damaged: more than one of them, a spectrum that
    does not decode, a name that is missing or not one a file would be shown by, seconds that
    are missing or not finite. The seconds are clamped as the profile's are. A damaged reference
    costs only itself: the profile is read as it would be without it. */
matcheq::Reference lireReference (const juce::ValueTree& appris)
{
    matcheq::Reference r;
    juce::ValueTree e;
    for (const auto enfant : appris)
    {
        if (! enfant.hasType (typeReference))
            continue;
        if (e.isValid())
            return r; // two references: neither is the one the project chose
        e = enfant;
    }
    if (! e.isValid())
        return r;

    matcheq::Spectre spectre;
    if (! depuisTexte (e.getProperty ("spectre").toString(), spectre, -200.0f, 40.0f))
        return r;
    const auto nom = e.getProperty ("nom").toString();
    if (! nomDeReferenceValide (nom))
        return r;
    if (! e.hasProperty ("secondes") || ! std::isfinite ((double) e.getProperty ("secondes")))
        return r;

    r.presente = true;
    r.spectre = spectre;
    r.nom = nom.toStdString();
    r.secondes = lireNombre (e, "secondes", 0, 0, 1000000);
    return r;
}

/** The profile an APPRIS element describes; a default profile (nothing learned) when the
    element is missing, says nothing was learned, or its spectrum does not decode. The reference
    in force is read from any APPRIS element, as it is written whether or not something was
    learned: a damaged learned spectrum reads as nothing learned, with the project's reference. */
matcheq::Appris lireAppris (const juce::ValueTree& e)
{
    matcheq::Appris a;
    if (! e.isValid())
        return a;
    a.reference = lireReference (e);
    if (! (bool) e.getProperty ("appris"))
        return a;
    if (! depuisTexte (e.getProperty ("spectre").toString(), a.spectre, -200.0f, 40.0f))
        return a;
    a.appris = true;

    a.aBruit = (bool) e.getProperty ("aBruit")
               && depuisTexte (e.getProperty ("bruit").toString(), a.bruit, -200.0f, 40.0f);
    if (! a.aBruit)
        a.bruit.fill (matcheq::niveauVide);

    a.grave = lireNombre (e, "grave", 0, 0, 1);
    a.medium = lireNombre (e, "medium", 0, 0, 1);
    a.aigu = lireNombre (e, "aigu", 0, 0, 1);
    a.coups = lireNombre (e, "coups", 0, -10, 60);
    a.attaques = lireNombre (e, "attaques", 0, 0, 1000);
    a.largeur = lireNombre (e, "largeur", 0, 0, 100);
    a.centroide = lireNombre (e, "centroide", 0, 0, 30000);
    a.secondes = lireNombre (e, "secondes", 0, 0, 1000000);
    a.reconnue = (int) lireNombre (e, "reconnue", matcheq::familles::incertain, matcheq::familles::premiereReconnue,
                                   matcheq::familles::incertain);
    a.confiance = lireNombre (e, "confiance", 0, 0, 1);
    a.source = (int) lireNombre (e, "source", 0, 0, 3);
    a.nom = textes::texteBorne (e.getProperty ("nom").toString());
    a.note = textes::texteBorne (e.getProperty ("note").toString());

    a.aCourbe = (bool) e.getProperty ("aCourbe")
                && depuisTexte (e.getProperty ("correction").toString(), a.correction, -9.0f, 6.0f);

    a.famille = (int) lireNombre (e, "famille", matcheq::bornes::famille);
    a.cible = (int) lireNombre (e, "cible", matcheq::bornes::cible);
    a.pente = (float) lireNombre (e, "pente", matcheq::bornes::pente);
    return a;
}

/** Whether the parsed document holds what the framework would mishandle while turning it into
    a value tree, though the parser let it through. The parser accepts an element with the same
    attribute twice (which is not XML): the tree then reads the first and writes the last, so a
    save and a load would not give the same values back. And the framework decodes any
    attribute named "base64:…" into a binary property, sizing the block from whatever count
    its text announces. Our states have neither. */
bool malForme (const juce::XmlElement& e)
{
    std::set<juce::String> noms;
    for (int i = 0; i < e.getNumAttributes(); ++i)
    {
        const auto nom = e.getAttributeName (i);
        if (nom.startsWith ("base64:") || ! noms.insert (nom).second)
            return true;
    }
    for (auto* enfant : e.getChildIterator())
        if (malForme (*enfant))
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> enveloppeEtat::lire (const void* donnees, int taille)
{
    // The framework's unwrapping, with the text checked before its parser sees it.
    if (donnees == nullptr || taille <= 8 || taille > octetsMax)
        return nullptr;
    const auto* octets = static_cast<const char*> (donnees);
    const auto longueur = (int) juce::ByteOrder::littleEndianInt (octets + 4);
    if (longueur <= 0 || ! xmlAnalysable (octets + 8, (size_t) juce::jmin (taille - 8, longueur)))
        return nullptr;
    auto xml = juce::AudioProcessor::getXmlFromBinary (donnees, taille);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (racine) || malForme (*xml))
        return nullptr;
    return xml;
}

void MatchProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto etat = parametres.copyState();

    etat.appendChild (elementAppris (moteur.profilEnVigueur()), nullptr);
    if (auto xml = etat.createXml())
        copyXmlToBinary (*xml, destination);
}

void MatchProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = enveloppeEtat::lire (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // The tree keeps the type "NUVEL" whatever the case of the tag read, so that later saves
    // write the root under its own name.
    juce::ValueTree arbre (typeRacine);
    arbre.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);

    const auto profil = lireAppris (arbre.getChildWithName (typeAppris));

    // Every APPRIS child goes: a stale one left in the parameter state would come before the
    // one the next save appends, and be the one read back.
    for (int i = arbre.getNumChildren(); --i >= 0;)
        if (arbre.getChild (i).hasType (typeAppris))
            arbre.removeChild (i, nullptr);

    // The framework sets a parameter from any child whose id names it, and lets a value that
    // reads as NaN through to the parameter. A value that is not a finite number counts as
    // missing, which gives the parameter its default.
    for (auto enfant : arbre)
        if (enfant.hasProperty ("value") && ! std::isfinite ((double) enfant.getProperty ("value")))
            enfant.removeProperty ("value", nullptr);

    parametres.replaceState (arbre);

    moteur.restaurer (profil);
    restaurations.fetch_add (1);
}
