#include "commun/AideEtat.h"
#include "plugin/Etat.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace etat;

namespace
{
// Uses EXPECT because gtest's ASSERT macros need a function returning void. An unreadable file
// marks the test as failed, and the block is returned all the same.
juce::MemoryBlock reference (const char* nom)
{
    juce::MemoryBlock bloc;
    const auto fichier = juce::File (NUVEL_DONNEES).getChildFile (nom);
    EXPECT_TRUE (fichier.loadFileAsData (bloc)) << fichier.getFullPathName();
    return bloc;
}

/** The profile that tests/donnees/fabriquer_etats.py writes into etat_appris.bin. */
matcheq::Appris profilConnu()
{
    matcheq::Appris a;
    a.appris = true;
    for (int i = 0; i < matcheq::nbPoints; ++i)
    {
        // Computed in double and rounded once to float. The saved arrays are compared byte for
        // byte, so these formulas must agree with the script to the last bit.
        a.spectre[(size_t) i] = (float) (-60.0 + 0.37 * i);
        a.bruit[(size_t) i] = (float) (-100.0 - 0.25 * i);
        // Runs from -9 at index 0 to -9 + 0.25 * 60 = 6 at index 60, exactly the range that
        // reading clamps to.
        a.correction[(size_t) i] = (float) (-9.0 + 0.25 * i);
    }
    // -200 is the lowest level that reading accepts, placed here at both ends of the array.
    a.spectre[0] = a.spectre[60] = -200.0f;
    a.aBruit = true;
    // The decimals from here to confiance are exact in binary (0.25, 3.75, 0.875), so their text
    // does not hinge on rounding.
    a.grave = 0.25;
    a.medium = 0.5;
    a.aigu = 0.25;
    a.coups = 12.5;
    a.attaques = 3.75;
    a.largeur = 0.125;
    a.centroide = 1234.5;
    a.secondes = 20.0;
    a.reconnue = 6;
    a.confiance = 0.875;
    a.source = 2;
    // Mixes characters that XML must escape with non-ASCII ones, so both the escaping and the
    // encoding show in the byte comparison.
    a.nom = "Voix « lead » & <chœurs> \"a\"";
    a.note = "Le nom dit « Voix », le son dit « Cuivres »";
    a.aCourbe = true;
    // These three are held in the profile as well as in the parameters, with the values
    // reglerConnus sets. The two sets are read separately: RegleDeLecture changes them in APPRIS
    // and expects the parameters to stay.
    a.famille = 6;
    a.cible = 3;
    a.pente = -4.5f;
    return a;
}

/** The reference that tests/donnees/fabriquer_etats.py writes into etat_reference.bin. */
matcheq::Reference referenceConnue()
{
    matcheq::Reference r;
    r.presente = true;
    for (int i = 0; i < matcheq::nbPoints; ++i)
        r.spectre[(size_t) i] = (float) (-50.0 + 0.2 * i);
    r.spectre[0] = -200.0f;
    r.nom = "Référence « claire » & <mix> \"v2\".wav";
    r.secondes = 187.25;
    return r;
}

/** The profile of etat_reference.bin: the known one with the known reference in force. */
matcheq::Appris profilConnuAvecReference()
{
    auto a = profilConnu();
    a.reference = referenceConnue();
    return a;
}

void reglerConnus (MatchProcessor& p)
{
    // 75, 6 and -4.5 differ from the defaults of amount, famille and pente (50, 0 and -3), so a
    // load that did nothing would be noticed. These values, verifierParametresConnus and
    // etat_appris.bin must change together.
    regler (p, ids::amount, 75.0f);
    regler (p, ids::bypass, 1.0f);
    regler (p, ids::famille, 6.0f);
    regler (p, ids::cible, 3.0f);
    regler (p, ids::pente, -4.5f);
}

void verifierParametresConnus (MatchProcessor& p)
{
    EXPECT_EQ (valeur (p, ids::amount), 75.0f);
    EXPECT_EQ (valeur (p, ids::bypass), 1.0f);
    EXPECT_EQ (valeur (p, ids::famille), 6.0f);
    EXPECT_EQ (valeur (p, ids::cible), 3.0f);
    EXPECT_EQ (valeur (p, ids::pente), -4.5f);
}

/** The reference state `fichier` with its APPRIS element changed by `modifier`. */
juce::MemoryBlock variante (const std::function<void (juce::XmlElement&)>& modifier, const char* fichier = "etat_appris.bin")
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (texte (reference (fichier)).c_str()));
    EXPECT_NE (xml, nullptr);
    auto* appris = xml->getChildByName ("APPRIS");
    EXPECT_NE (appris, nullptr);
    modifier (*appris);
    juce::MemoryBlock bloc;
    MatchProcessor::copyXmlToBinary (*xml, bloc);
    return bloc;
}

/** `motif` written `n` times. */
std::string fois (int n, const char* motif)
{
    // Unlike std::string (n, c), this can repeat a character of several bytes: 300 times é is 300
    // characters but 600 bytes in UTF-8.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += motif;
    return s;
}

/** A 61-point array in the saved form, built from floats given by a function of the index. */
juce::String tableau (const std::function<float (int)>& valeurEn, int octets = 244)
{
    // 244 bytes are 61 floats of 4 bytes. Another size builds an array with the wrong number of
    // points: 240 bytes hold 60.
    juce::MemoryBlock bloc ((size_t) octets, true);
    for (int i = 0; i < octets / 4; ++i)
    {
        const float v = valeurEn (i);
        juce::uint32 bits;
        // Copies the bits rather than converting the value, so NaN and infinities reach the array
        // as they are.
        std::memcpy (&bits, &v, 4);
        // The saved form is little-endian on every machine.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (static_cast<char*> (bloc.getData()) + 4 * i, &bits, 4);
    }
    // JUCE writes the byte count, a dot, then its own base64 alphabet, so a full array starts with
    // "244.". Some cases below forge that count.
    return bloc.toBase64Encoding();
}
} // namespace

TEST (Etat, FichierDeReferenceOctetPourOctet)
{
    {
        MatchProcessor p;
        const auto ecrit = sauver (p);
        const auto attendu = reference ("etat_vide.bin");
        // Compared inside EXPECT_TRUE so that a failure prints both XML texts rather than the
        // blocks.
        EXPECT_TRUE (ecrit == attendu) << "written:\n"
                                       << texte (ecrit) << "\nexpected:\n"
                                       << texte (attendu);
    }
    {
        MatchProcessor p;
        reglerConnus (p);
        publier (p, profilConnu());
        const auto ecrit = sauver (p);
        const auto attendu = reference ("etat_appris.bin");
        EXPECT_TRUE (ecrit == attendu) << "written:\n"
                                       << texte (ecrit) << "\nexpected:\n"
                                       << texte (attendu);
    }
}

TEST (Etat, FichierDeReferenceRelu)
{
    MatchProcessor p;
    charger (p, reference ("etat_appris.bin"));
    verifierParametresConnus (p);
    bool enAttente = false;
    comparer (restaure (p, &enAttente), profilConnu());
    EXPECT_TRUE (enAttente);
    // The editor sees the restored profile before the worker has taken it.
    comparer (p.lectureMoteur().copierInstantane().appris, profilConnu());
}

TEST (Etat, AllerRetourSansApprentissage)
{
    MatchProcessor source;
    regler (source, ids::amount, 120.0f);
    const auto bloc = sauver (source);
    // With nothing learned, APPRIS is still written, with its version and flag but no arrays, as
    // the last child of the root.
    EXPECT_NE (texte (bloc).find ("<APPRIS v=\"1\" appris=\"0\"/></NUVEL>"), std::string::npos) << texte (bloc);

    // The destination held a learned profile: loading a state without one replaces it.
    MatchProcessor destination;
    publier (destination, profilConnu());
    charger (destination, bloc);
    EXPECT_EQ (valeur (destination, ids::amount), 120.0f);
    bool enAttente = false;
    // An empty profile has to be queued like any other, otherwise the worker would keep the one
    // published above.
    comparer (restaure (destination, &enAttente), matcheq::Appris {});
    EXPECT_TRUE (enAttente);
}

TEST (Etat, AllerRetourApresEcoute)
{
    // Random profiles, not a signal: the standard generator, not the kit's noise.
    std::mt19937 alea (1234);
    // The seed is fixed, so a failing essai can be run again with the same values.
    auto entre = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (alea); };

    // The different moduli mix the optional parts: essai 0 has noise and a note but no curve or
    // name, essai 1 has a curve and a name but no noise or note.
    for (int essai = 0; essai < 20; ++essai)
    {
        matcheq::Appris a;
        a.appris = true;
        for (int i = 0; i < matcheq::nbPoints; ++i)
        {
            // Drawn inside the ranges that reading clamps to, so a correct load has no reason to
            // alter them.
            a.spectre[(size_t) i] = (float) entre (-200, 40);
            a.bruit[(size_t) i] = (float) entre (-200, 40);
            a.correction[(size_t) i] = (float) entre (-9, 6);
        }
        // Values whose bits a text round trip would be likely to lose.
        a.spectre[3] = -0.0f;
        // The smallest positive float; text with a fixed number of decimals would turn it into 0.
        a.spectre[4] = std::numeric_limits<float>::denorm_min();
        a.spectre[5] = 40.0f;
        // The largest float below the upper limit of 6: rounding it up to the limit would change
        // its bits. The 40 above sits exactly on its own limit and must also survive.
        a.correction[6] = std::nextafter (6.0f, 0.0f);
        // A missing part has one form on reading: flag false and array filled with -200 for the
        // noise, or 0 for the curve. The source takes the same form, or the comparison would fail
        // on values that are not kept.
        a.aBruit = essai % 2 == 0;
        if (! a.aBruit)
            a.bruit.fill (-200.0f);
        a.aCourbe = essai % 3 != 0;
        if (! a.aCourbe)
            a.correction.fill (0.0f);
        a.grave = entre (0, 1);
        a.medium = entre (0, 1);
        a.aigu = entre (0, 1);
        a.coups = entre (-10, 60);
        a.attaques = entre (0, 1000);
        a.largeur = entre (0, 100);
        a.centroide = entre (0, 30000);
        a.secondes = entre (8, 1000000);
        // Goes through 1 to 14, the whole range accepted on reading.
        a.reconnue = 1 + essai % 14;
        a.confiance = entre (0, 1);
        a.source = essai % 3;
        // An XML parser turns a raw newline or tab in an attribute into a space, so these survive
        // only if they are written as character references.
        a.nom = essai % 4 == 0 ? std::string() : "Piste " + std::to_string (essai) + " « é » \n\t&<>\"'";
        a.note = essai % 5 == 0 ? "Le son ne dit pas « Voix »" : "";
        a.famille = essai % 14;
        a.cible = essai % 4;
        a.pente = (float) entre (-9, 3);

        MatchProcessor source;
        // Steps of 9.7, from 0 to 184.3 at essai 19 (19 * 97 = 1843). Most of these tenths have no
        // exact binary form, unlike the 75 of the reference file.
        const float amount = (float) (0.1 * (essai * 97 % 2001));
        regler (source, ids::amount, amount);
        regler (source, ids::bypass, (float) (essai % 2));
        regler (source, ids::famille, (float) (essai % 14));
        regler (source, ids::cible, (float) (essai % 4));
        // Half steps from -9 to 0.5, independent of the profile's own pente drawn above.
        regler (source, ids::pente, -9.0f + 0.5f * (float) (essai % 25));
        publier (source, a);
        const auto bloc = sauver (source);

        MatchProcessor destination;
        charger (destination, bloc);
        // The expected value is what the source reads back, not what was requested, as a parameter
        // may round what it is given.
        for (const char* id : { ids::amount, ids::bypass, ids::famille, ids::cible, ids::pente })
            EXPECT_EQ (valeur (destination, id), valeur (source, id)) << id << ", essai " << essai;

        SCOPED_TRACE ("essai " + std::to_string (essai));
        comparer (restaure (destination), commeRelu (a));

        // Saved again before the worker takes it over, the loaded state comes out unchanged.
        EXPECT_EQ (texte (sauver (destination)), texte (bloc));
    }
}

TEST (Etat, SauverApresChargementEcritLeProfilCharge)
{
    MatchProcessor p;
    // Differs from the reference in name and reconnue, so writing the old profile instead of the
    // loaded one would change the bytes. A host may well save straight after loading.
    auto ancien = profilConnu();
    ancien.nom = "Ancien";
    ancien.reconnue = 2;
    publier (p, ancien);

    charger (p, reference ("etat_appris.bin"));
    const auto bloc = sauver (p);
    EXPECT_TRUE (bloc == reference ("etat_appris.bin")) << texte (bloc);
}

TEST (Etat, EtatSansProfilChargePendantUneReecoute)
{
    // A project with nothing learned, loaded while a re-listen runs: the correction fades out
    // and a fresh listen starts, which is what the snapshot must say.
    MatchProcessor p;
    p.prepareToPlay (48000.0, 512);
    charger (p, reference ("etat_appris.bin"));
    ASSERT_TRUE (p.attendreRepos (60.0));
    p.demanderReecoute();
    ASSERT_TRUE (p.attendreRepos (60.0));
    ASSERT_TRUE (p.lectureMoteur().copierInstantane().reecoute);

    charger (p, reference ("etat_vide.bin"));
    ASSERT_TRUE (p.attendreRepos (60.0));
    const auto vue = p.lectureMoteur().copierInstantane();
    EXPECT_FALSE (vue.reecoute);
    EXPECT_EQ (vue.phase, matcheq::phases::attenteSon);
    EXPECT_FALSE (vue.appris.appris);
    EXPECT_TRUE (p.lectureMoteur().enEcoute());
}

TEST (Etat, RegleDeLecture)
{
    const auto connu = profilConnu();
    auto attribut = [] (const char* nom, const char* valeurTexte) {
        return [=] (juce::XmlElement& e) {
            // A null text means that the attribute is removed, which is not the same case as an
            // empty or unreadable value.
            if (valeurTexte == nullptr)
                e.removeAttribute (nom);
            else
                e.setAttribute (nom, juce::String::fromUTF8 (valeurTexte));
        };
    };
    // For text built at run time. Its length limit counts characters, not bytes: 255 a's and one
    // 4-byte character make 256 characters in 259 bytes and are kept whole, while the "bc" after
    // them is cut.
    auto chaine = [] (const char* nom, std::string valeurTexte) {
        // The returned lambda holds its own copy of the string; attribut captures only a pointer,
        // which is enough for literals.
        return [=] (juce::XmlElement& e) { e.setAttribute (nom, juce::String::fromUTF8 (valeurTexte.data(), (int) valeurTexte.size())); };
    };
    using Modif = std::function<void (juce::XmlElement&)>;
    using Attente = std::function<void (matcheq::Appris&)>;
    const auto rien = matcheq::Appris {};
    // Without the learned flag or a usable spectre, the whole profile falls back to its defaults,
    // not just the damaged field.
    auto nonAppris = [rien] (matcheq::Appris& a) { a = rien; };

    // Numbers out of range are clamped (coups 100 gives 60), and whole ones lose their decimals
    // (7.9 gives 7). Text reads as 0 before clamping, so reconnue "abc" gives 1, while a missing
    // reconnue gives 14. A non-finite value takes a default, 0 for coups and -3 for pente; 1e300
    // is finite, so secondes is clamped to 1000000.
    const struct
    {
        const char* cas;
        // Arrays must both announce and hold 244 bytes, all of them finite floats. A bad spectre
        // discards the profile; a bad bruit or correction costs only that array and its flag.
        // Finite values out of range are clamped point by point: -300 becomes -200 and 50 becomes
        // 40.
        Modif modif;
        // Edits a copy of the known profile, so the fields a case does not touch are checked too.
        Attente attente;
    } cas[] = {
        { "reconnue 20", attribut ("reconnue", "20"), [] (auto& a) { a.reconnue = 14; } },
        { "reconnue 0", attribut ("reconnue", "0"), [] (auto& a) { a.reconnue = 1; } },
        { "reconnue missing", attribut ("reconnue", nullptr), [] (auto& a) { a.reconnue = 14; } },
        { "reconnue truncated", attribut ("reconnue", "7.9"), [] (auto& a) { a.reconnue = 7; } },
        { "reconnue text", attribut ("reconnue", "abc"), [] (auto& a) { a.reconnue = 1; } },
        { "coups 100", attribut ("coups", "100"), [] (auto& a) { a.coups = 60; } },
        { "coups -50", attribut ("coups", "-50"), [] (auto& a) { a.coups = -10; } },
        { "coups leading number", attribut ("coups", "12.25 dB"), [] (auto& a) { a.coups = 12.25; } },
        { "coups nan", attribut ("coups", "nan"), [] (auto& a) { a.coups = 0; } },
        { "coups inf", attribut ("coups", "inf"), [] (auto& a) { a.coups = 0; } },
        { "secondes -inf", attribut ("secondes", "-inf"), [] (auto& a) { a.secondes = 0; } },
        { "secondes 1e300", attribut ("secondes", "1e300"), [] (auto& a) { a.secondes = 1000000; } },
        { "centroide text", attribut ("centroide", "aigu"), [] (auto& a) { a.centroide = 0; } },
        { "confiance 2", attribut ("confiance", "2"), [] (auto& a) { a.confiance = 1; } },
        { "source 5", attribut ("source", "5"), [] (auto& a) { a.source = 3; } },
        { "pente -12", attribut ("pente", "-12"), [] (auto& a) { a.pente = -9.0f; } },
        { "pente nan", attribut ("pente", "NaN"), [] (auto& a) { a.pente = -3.0f; } },
        { "pente missing", attribut ("pente", nullptr), [] (auto& a) { a.pente = -3.0f; } },
        { "famille 13.9", attribut ("famille", "13.9"), [] (auto& a) { a.famille = 13; } },
        { "cible -1", attribut ("cible", "-1"), [] (auto& a) { a.cible = 0; } },
        { "nom missing", attribut ("nom", nullptr), [] (auto& a) { a.nom.clear(); } },
        // Names and notes are cut at 256 characters, between characters.
        { "nom of 300 characters", chaine ("nom", std::string (300, 'a')), [] (auto& a) { a.nom = std::string (256, 'a'); } },
        { "note of 300 é", chaine ("note", fois (300, "é")), [] (auto& a) { a.note = fois (256, "é"); } },
        { "nom with a 4-byte character last", chaine ("nom", std::string (255, 'a') + "𝄞" + "bc"),
          [] (auto& a) { a.nom = std::string (255, 'a') + "𝄞"; } },
        { "nom of 256 characters", chaine ("nom", std::string (255, 'a') + "é"),
          [] (auto& a) { a.nom = std::string (255, 'a') + "é"; } },
        { "appris 0", attribut ("appris", "0"), nonAppris },
        { "appris missing", attribut ("appris", nullptr), nonAppris },
        { "appris true", attribut ("appris", "true"), [] (auto&) {} },
        { "spectre missing", attribut ("spectre", nullptr), nonAppris },
        { "spectre without count", attribut ("spectre", "AAAA"), nonAppris },
        { "spectre of 240 bytes", [] (auto& e) { e.setAttribute ("spectre", tableau ([] (int) { return -10.0f; }, 240)); }, nonAppris },
        { "spectre announcing 240 bytes", [] (auto& e) { e.setAttribute ("spectre", "240" + tableau ([] (int) { return -10.0f; }).fromFirstOccurrenceOf (".", true, false)); }, nonAppris },
        { "spectre announcing 2e9 bytes", attribut ("spectre", "2000000000.AAAA"), nonAppris },
        { "spectre announcing -1 bytes", attribut ("spectre", "-1.AAAA"), nonAppris },
        { "spectre with a NaN", [] (auto& e) { e.setAttribute ("spectre", tableau ([] (int i) { return i == 30 ? std::numeric_limits<float>::quiet_NaN() : -10.0f; })); }, nonAppris },
        { "spectre with an infinity", [] (auto& e) { e.setAttribute ("spectre", tableau ([] (int i) { return i == 60 ? -std::numeric_limits<float>::infinity() : -10.0f; })); }, nonAppris },
        { "spectre clamped", [] (auto& e) { e.setAttribute ("spectre", tableau ([] (int i) { return i % 2 == 0 ? -300.0f : 50.0f; })); },
          [] (auto& a) { for (int i = 0; i < matcheq::nbPoints; ++i) a.spectre[(size_t) i] = i % 2 == 0 ? -200.0f : 40.0f; } },
        { "bruit broken", [] (auto& e) { e.setAttribute ("bruit", tableau ([] (int i) { return i == 5 ? std::numeric_limits<float>::quiet_NaN() : -50.0f; })); },
          [] (auto& a) { a.aBruit = false; a.bruit.fill (-200.0f); } },
        { "bruit missing", attribut ("bruit", nullptr), [] (auto& a) { a.aBruit = false; a.bruit.fill (-200.0f); } },
        { "aBruit 0", attribut ("aBruit", "0"), [] (auto& a) { a.aBruit = false; a.bruit.fill (-200.0f); } },
        { "correction broken", [] (auto& e) { e.setAttribute ("correction", tableau ([] (int i) { return i == 0 ? std::numeric_limits<float>::infinity() : 1.0f; })); },
          [] (auto& a) { a.aCourbe = false; a.correction.fill (0.0f); } },
        { "aCourbe 0", attribut ("aCourbe", "0"), [] (auto& a) { a.aCourbe = false; a.correction.fill (0.0f); } },
        { "correction clamped", [] (auto& e) { e.setAttribute ("correction", tableau ([] (int i) { return i == 10 ? 8.0f : (i == 11 ? -20.0f : 1.5f); })); },
          [] (auto& a) { a.correction.fill (1.5f); a.correction[10] = 6.0f; a.correction[11] = -9.0f; } },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.cas);
        // A new processor for each case, so nothing can be left over from the case before.
        MatchProcessor p;
        charger (p, variante (c.modif));
        verifierParametresConnus (p); // the parameters are restored in every case
        auto attendu = connu;
        c.attente (attendu);
        comparer (restaure (p), attendu);
    }
}

TEST (Etat, RacineSansEgardALaCasse)
{
    for (const char* racine : { "nuvel", "Nuvel" })
    {
        auto xml = texte (reference ("etat_appris.bin"));
        // The search is case-sensitive and each replacement has the same five letters in another
        // case, so a replaced name is not found again and the loop ends. Opening and closing tags
        // both change, which keeps the document well formed.
        for (auto pos = xml.find ("NUVEL"); pos != std::string::npos; pos = xml.find ("NUVEL", pos))
            xml.replace (pos, 5, racine);
        MatchProcessor p;
        charger (p, envelopper (xml));
        verifierParametresConnus (p);
        comparer (restaure (p), profilConnu());
        // Saved again, the root carries its own name.
        EXPECT_TRUE (sauver (p) == reference ("etat_appris.bin")) << racine;
    }
}

TEST (Etat, BlocRefuseNeChangeRien)
{
    const auto valide = reference ("etat_appris.bin");
    // The wrapper starts with four magic bytes, then the text length in four bytes, lowest first.
    // 0x80000000 is thus stored as 00 00 00 80 and reads as a negative number once signed.
    auto avecLongueur = [&] (juce::uint32 longueur) {
        auto b = valide;
        for (int i = 0; i < 4; ++i)
            static_cast<juce::uint8*> (b.getData())[4 + i] = (juce::uint8) (longueur >> (8 * i));
        return b;
    };
    auto autreMagie = valide;
    // Only the last magic byte differs, so a check of the first three would let this block
    // through.
    static_cast<char*> (autreMagie.getData())[3] = '?';
    const struct
    {
        const char* cas;
        // The 8-byte block is a header with no text after it. The row that starts with a zero byte
        // gives its length, 9, because a string built from the pointer alone would stop at that
        // zero.
        juce::MemoryBlock bloc;
    } cas[] = {
        { "empty", juce::MemoryBlock() },
        { "8 bytes", juce::MemoryBlock (valide.getData(), 8) },
        { "wrong magic", autreMagie },
        { "length 0", avecLongueur (0) },
        { "negative length", avecLongueur (0x80000000u) },
        { "text that does not parse", envelopper ("<?xml version=\"1.0\"?> <NUVEL><PARAM id=") },
        { "not XML", envelopper ("NUVEL amount=75") },
        { "other root", envelopper ("<AUTRE><APPRIS v=\"1\" appris=\"0\"/></AUTRE>") },
        { "zero byte first", envelopper (std::string ("\0<NUVEL/>", 9)) },
        // Documents that would exhaust the parser's stack, hang it, or make the framework
        // allocate gigabytes: our states never look like this.
        { "deep nesting", [] {
             // The tags are balanced, so the document is well formed and only its depth of 100000
             // levels is a reason to refuse it.
             std::string xml = "<NUVEL>";
             for (int i = 0; i < 100000; ++i)
                 xml += "<a>";
             for (int i = 0; i < 100000; ++i)
                 xml += "</a>";
             return envelopper (xml + "</NUVEL>");
         }() },
        { "too many elements", [] {
             std::string xml = "<NUVEL>";
             // Each element is valid and would set amount to 75, so accepting the document would
             // show against the 33 set below.
             for (int i = 0; i < 300; ++i)
                 xml += "<PARAM id=\"amount\" value=\"75\"/>";
             return envelopper (xml + "</NUVEL>");
         }() },
        { "processing instruction before text", envelopper ("<?xml version=\"1.0\"?> <NUVEL><?x?>a</NUVEL>") },
        { "self-referencing entity", envelopper ("<!DOCTYPE NUVEL [<!ENTITY a \"x&a;\">]><NUVEL><PARAM id=\"amount\" value=\"&a;\"/></NUVEL>") },
        { "binary property of -1 bytes", envelopper ("<NUVEL><PARAM id=\"amount\" base64:value=\"-1.AAAA\"/></NUVEL>") },
        { "attribute given twice", envelopper ("<NUVEL><PARAM id=\"famille\" value=\"6\" value=\"-\"/></NUVEL>") },
        { "binary property of 2e9 bytes", envelopper ("<NUVEL><APPRIS base64:x=\"2000000000.AAAA\"/></NUVEL>") },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.cas);
        MatchProcessor p;
        // 33 and 1.5 are neither defaults nor values found in the blocks, so even a partial load
        // changes the saved text.
        regler (p, ids::amount, 33.0f);
        regler (p, ids::pente, 1.5f);
        publier (p, profilConnu());
        // This save covers parameters and profile together, so one comparison at the end shows
        // that neither moved.
        const auto avant = sauver (p);
        charger (p, c.bloc);
        // Starts at true so that the check below fails if restaure does not write the flag.
        bool enAttente = true;
        restaure (p, &enAttente);
        EXPECT_FALSE (enAttente);
        EXPECT_TRUE (sauver (p) == avant) << texte (sauver (p));
    }

    MatchProcessor p;
    const auto avant = sauver (p);
    // A null pointer with a non-zero size cannot come from a MemoryBlock, so the processor is
    // called directly.
    p.setStateInformation (nullptr, 100);
    EXPECT_TRUE (sauver (p) == avant);
}

// A state is a few kilobytes: a block larger than `enveloppeEtat::octetsMax` is not read, by the
// plug-in as by `nuvel`. The blocks are the reference state padded with spaces after its root.
TEST (Etat, PlafondDeTaille)
{
    const auto xml = texte (reference ("etat_appris.bin"));
    const struct
    {
        int octets;
        bool lu;
    } cas[] = {
        { enveloppeEtat::octetsMax - 1, true },
        { enveloppeEtat::octetsMax, true },
        { enveloppeEtat::octetsMax + 1, false },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.octets);
        // The wrapper adds 9 bytes: magic, length and the closing zero byte.
        const auto bloc = envelopper (xml + std::string ((size_t) c.octets - 9 - xml.size(), ' '));
        ASSERT_EQ ((int) bloc.getSize(), c.octets);
        MatchProcessor p;
        charger (p, bloc);
        bool enAttente = false;
        const auto lu = restaure (p, &enAttente);
        EXPECT_EQ (enAttente, c.lu);
        if (c.lu)
            comparer (lu, profilConnu());
    }
}

TEST (Etat, UnSeulProfilDansLArbre)
{
    // A second APPRIS element in a loaded state must not survive into the parameter state,
    // where it would come before the profile the next save appends.
    auto xml = texte (reference ("etat_appris.bin"));
    // Placed after the real profile and marked as not learned: if the last element won, the
    // comparison below would see an empty profile.
    xml.insert (xml.find ("</NUVEL>"), "<APPRIS v=\"1\" appris=\"0\"/>");
    MatchProcessor p;
    charger (p, envelopper (xml));
    comparer (restaure (p), profilConnu());
    // An extra element kept in the tree would lengthen the text, so equal bytes also show that it
    // is gone.
    EXPECT_TRUE (sauver (p) == reference ("etat_appris.bin")) << texte (sauver (p));
}

TEST (Etat, ValeurDeParametreNonFinieDonneLeDefaut)
{
    // 1e999 is written like an ordinary number but overflows a double to infinity, so checking the
    // spelling alone would miss it.
    for (const char* texteValeur : { "nan", "-NaN", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (texteValeur);
        MatchProcessor p;
        // Set away from the defaults, so that a value left unchanged cannot pass for one that was
        // reset.
        regler (p, ids::amount, 120.0f);
        regler (p, ids::pente, 1.0f);
        regler (p, ids::famille, 4.0f);
        const std::string v = texteValeur;
        // The framework reads any child whose id names a parameter, whatever its type.
        charger (p, envelopper ("<NUVEL><PARAM id=\"amount\" value=\"" + v + "\"/><PARAM id=\"pente\" value=\"" + v
                                + "\"/><AUTRE id=\"famille\" value=\"" + v + "\"/></NUVEL>"));
        // Unlike a refused block, this document is accepted and each bad value gives the
        // parameter's default: 50, -3 and 0.
        EXPECT_EQ (valeur (p, ids::amount), 50.0f);
        EXPECT_EQ (valeur (p, ids::pente), -3.0f);
        EXPECT_EQ (valeur (p, ids::famille), 0.0f);
    }
}

TEST (Etat, FichierAvecReferenceOctetPourOctet)
{
    const auto attendu = reference ("etat_reference.bin");
    {
        MatchProcessor p;
        reglerConnus (p);
        publier (p, profilConnuAvecReference());
        const auto ecrit = sauver (p);
        EXPECT_TRUE (ecrit == attendu) << "written:\n"
                                       << texte (ecrit) << "\nexpected:\n"
                                       << texte (attendu);
    }
    {
        // Loaded by this build and saved again, before and after the worker takes it over.
        MatchProcessor p;
        charger (p, attendu);
        verifierParametresConnus (p);
        comparer (restaure (p), profilConnuAvecReference());
        comparer (p.lectureMoteur().copierInstantane().appris, profilConnuAvecReference());
        EXPECT_TRUE (sauver (p) == attendu) << texte (sauver (p));

        p.prepareToPlay (48000.0, 512);
        ASSERT_TRUE (p.attendreRepos (60.0));
        bool enAttente = true;
        comparer (restaure (p, &enAttente), profilConnuAvecReference());
        EXPECT_FALSE (enAttente);
        EXPECT_TRUE (sauver (p) == attendu) << texte (sauver (p));
    }
}

TEST (Etat, ReferenceRestaureeEnVigueur)
{
    // The worker designs against a restored reference: the line it aims at is the reference's
    // (the same profile without it aims at the free slope of −4.5 dB per octave, a straight line).
    auto visee = [] (const char* fichier) {
        MatchProcessor p;
        p.prepareToPlay (48000.0, 512);
        charger (p, reference (fichier));
        EXPECT_TRUE (p.attendreRepos (60.0));
        return p.lectureMoteur().copierInstantane();
    };
    const auto avec = visee ("etat_reference.bin"), sans = visee ("etat_appris.bin");
    ASSERT_TRUE (avec.courbe.valide && sans.courbe.valide);
    EXPECT_TRUE (avec.appris.reference.presente);
    EXPECT_EQ (avec.appris.reference.nom, referenceConnue().nom);
    EXPECT_FALSE (sans.appris.reference.presente);
    EXPECT_FALSE (memesBits (avec.courbe.visee, sans.courbe.visee));
}

TEST (Etat, AllerRetourAvecReference)
{
    std::mt19937 alea (4321);
    auto entre = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (alea); };

    for (int essai = 0; essai < 12; ++essai)
    {
        SCOPED_TRACE ("essai " + std::to_string (essai));
        // Every other one before the end of the first listen: the reference waits for it, and
        // is saved with a profile that holds nothing learned.
        auto a = essai % 2 == 0 ? profilConnu() : matcheq::Appris {};
        a.reference.presente = true;
        for (auto& v : a.reference.spectre)
            v = (float) entre (-200, 40);
        a.reference.spectre[1] = -0.0f;
        a.reference.spectre[2] = std::numeric_limits<float>::denorm_min();
        a.reference.spectre[3] = -200.0f;
        a.reference.nom = essai % 3 == 0 ? std::string (256, 'n') : "Réf " + std::to_string (essai) + " « é » &<>\"'𝄞.wav";
        a.reference.secondes = entre (8, 1000000);

        MatchProcessor source;
        publier (source, a);
        const auto bloc = sauver (source);
        if (! a.appris)
        {
            EXPECT_NE (texte (bloc).find ("<APPRIS v=\"1\" appris=\"0\"><REFERENCE spectre=\"244."), std::string::npos) << texte (bloc);
        }

        MatchProcessor destination;
        charger (destination, bloc);
        comparer (restaure (destination), commeRelu (a));
        EXPECT_EQ (texte (sauver (destination)), texte (bloc));
    }
}

TEST (Etat, ReferenceAbimee)
{
    // Damaged reference data costs only the reference: the parameters and the rest of the
    // profile load as they were saved, and the next save is the state without a reference.
    using Modif = std::function<void (juce::XmlElement&)>;
    auto dansReference = [] (std::function<void (juce::XmlElement&)> f) -> Modif {
        return [=] (juce::XmlElement& appris) {
            auto* r = appris.getChildByName ("REFERENCE");
            ASSERT_NE (r, nullptr);
            f (*r);
        };
    };
    auto attribut = [&] (const char* nom, std::string valeurTexte, bool enlever = false) {
        return dansReference ([=] (juce::XmlElement& e) {
            if (enlever)
                e.removeAttribute (nom);
            else
                e.setAttribute (nom, juce::String::fromUTF8 (valeurTexte.data(), (int) valeurTexte.size()));
        });
    };
    auto manquant = [&] (const char* nom) { return attribut (nom, {}, true); };
    auto spectre = [&] (const std::function<float (int)>& valeurEn, int octets = 244) {
        return dansReference ([=] (juce::XmlElement& e) { e.setAttribute ("spectre", tableau (valeurEn, octets)); });
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    const auto sansReference = profilConnu();
    auto avec = [] (std::function<void (matcheq::Reference&)> f) {
        auto a = profilConnuAvecReference();
        f (a.reference);
        return a;
    };
    const auto rienAppris = [] {
        matcheq::Appris a;
        a.reference = referenceConnue();
        return a;
    }();

    const struct
    {
        const char* cas;
        Modif modif;
        matcheq::Appris attendu;
    } cas[] = {
        { "spectre missing", manquant ("spectre"), sansReference },
        { "spectre without count", attribut ("spectre", "AAAA"), sansReference },
        { "spectre of 60 points", spectre ([] (int) { return -10.0f; }, 240), sansReference },
        { "spectre of 62 points", spectre ([] (int) { return -10.0f; }, 248), sansReference },
        { "spectre announcing 2e9 bytes", attribut ("spectre", "2000000000.AAAA"), sansReference },
        { "spectre with a NaN", spectre ([=] (int i) { return i == 30 ? nan : -10.0f; }), sansReference },
        { "spectre with an infinity", spectre ([=] (int i) { return i == 60 ? -inf : -10.0f; }), sansReference },
        { "spectre clamped", spectre ([] (int i) { return i % 2 == 0 ? -300.0f : 50.0f; }),
          avec ([] (auto& r) { for (int i = 0; i < matcheq::nbPoints; ++i) r.spectre[(size_t) i] = i % 2 == 0 ? -200.0f : 40.0f; }) },
        { "nom missing", manquant ("nom"), sansReference },
        { "nom empty", attribut ("nom", ""), sansReference },
        { "nom of 257 characters", attribut ("nom", std::string (256, 'a') + "é"), sansReference },
        { "nom of 256 characters", attribut ("nom", std::string (255, 'a') + "é"), avec ([] (auto& r) { r.nom = std::string (255, 'a') + "é"; }) },
        { "nom with a line feed", attribut ("nom", "a\nb.wav"), sansReference },
        { "nom with a tab", attribut ("nom", "a\tb.wav"), sansReference },
        { "nom with a delete", attribut ("nom", "a\x7f"
                                                "b.wav"),
          sansReference },
        { "nom with a C1 control", attribut ("nom", "a\xc2\x85"
                                                    "b.wav"),
          sansReference },
        { "secondes missing", manquant ("secondes"), sansReference },
        { "secondes nan", attribut ("secondes", "nan"), sansReference },
        { "secondes inf", attribut ("secondes", "inf"), sansReference },
        { "secondes -5", attribut ("secondes", "-5"), avec ([] (auto& r) { r.secondes = 0; }) },
        { "secondes 1e300", attribut ("secondes", "1e300"), avec ([] (auto& r) { r.secondes = 1000000; }) },
        { "two references", [] (juce::XmlElement& appris) { appris.addChildElement (new juce::XmlElement (*appris.getChildByName ("REFERENCE"))); },
          sansReference },
        { "two references, the second empty", [] (juce::XmlElement& appris) { appris.createNewChildElement ("REFERENCE"); }, sansReference },
        // An unknown child beside it changes nothing.
        { "unknown child", [] (juce::XmlElement& appris) { appris.createNewChildElement ("AUTRE")->setAttribute ("nom", "x"); },
          profilConnuAvecReference() },
        // The reference is read whatever the learned part says: nothing learned, or a learned
        // spectrum that does not decode, keeps the project's reference.
        { "appris 0", [] (juce::XmlElement& appris) { appris.setAttribute ("appris", "0"); }, rienAppris },
        { "learned spectre with a NaN",
          [=] (juce::XmlElement& appris) { appris.setAttribute ("spectre", tableau ([=] (int i) { return i == 3 ? nan : -10.0f; })); }, rienAppris },
    };

    const auto etatSansReference = reference ("etat_appris.bin");
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.cas);
        MatchProcessor p;
        charger (p, variante (c.modif, "etat_reference.bin"));
        verifierParametresConnus (p);
        comparer (restaure (p), c.attendu);
        if (! c.attendu.reference.presente)
        {
            EXPECT_TRUE (sauver (p) == etatSansReference) << texte (sauver (p));
        }
    }
}
