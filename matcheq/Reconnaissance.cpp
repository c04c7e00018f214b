#include "Reconnaissance.h"
#include "Chiffres.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace matcheq
{
using namespace familles;

namespace
{
/** True when one of the words occurs in the text as a plain byte substring. Spaces inside
    a word are part of it, so " kick" only matches at the start of a word. */
bool contient (const std::string& texte, std::initializer_list<const char*> mots)
{
    for (const char* mot : mots)
        if (texte.find (mot) != std::string::npos)
            return true;
    return false;
}

/** Letter that a Latin-1 letter encoded as 0xC3 x stands for, or a space. */
char lettreLatine (unsigned char x)
{
    // Lower case sits 0x20 above upper case in this block, so one set of ranges serves both: é is
    // C3 A9, A9 becomes 89, which gives 'e'.
    if (x >= 0xA0)
        x = (unsigned char) (x - 0x20); // lower case onto upper case
    if (x <= 0x85)
        return 'a';
    if (x == 0x87)
        return 'c';
    if (x >= 0x88 && x <= 0x8B)
        return 'e';
    if (x >= 0x8C && x <= 0x8F)
        return 'i';
    if (x == 0x91)
        return 'n';
    if (x >= 0x92 && x <= 0x96)
        return 'o';
    if (x >= 0x99 && x <= 0x9C)
        return 'u';
    // Letters without a single plain equivalent, such as æ, ø or ß, end up here and split the word
    // in two.
    return ' ';
}

bool estContinuation (unsigned char x) { return x >= 0x80 && x <= 0xBF; }
} // namespace

PartsSpectre partagerSpectre (const Spectre& spectre) noexcept
{
    double bas = 0, milieu = 0, haut = 0, moment = 0;
    for (int p = 0; p < nbPoints; ++p)
    {
        const double niveau = spectre[(size_t) p];
        if (! atteintSeuilVide (niveau))
            continue;
        const double f = frequencePoint (p);
        const double w = std::pow (10.0, niveau / 10.0);
        if (f < 150.0)
            bas += w;
        else if (f < 4500.0)
            milieu += w;
        else
            haut += w;
        moment += f * w;
    }

    PartsSpectre parts;
    const double total = bas + milieu + haut;
    if (total > 0 && std::isfinite (total))
    {
        parts.grave = bas / total;
        parts.medium = milieu / total;
        parts.aigu = haut / total;
        parts.centroide = moment / total;
    }
    return parts;
}

// Measures how far the loudest 5 % of blocks stand above the average block, in dB. With 95 blocks
// of energy 1 and 5 of energy 10, the averages are 10 and 1.45, which gives about 8.4 dB.
double mesurerCoups (const double (&histoNombre)[nbCasesHisto],
                     const double (&histoEnergie)[nbCasesHisto],
                     double seuil) noexcept
{
    // Bins are 1 dB wide with bin 0 at -130 dB, and counting starts 10 dB under the threshold: a
    // `seuil` of -40 gives bin 80.
    const double plancher = std::floor (seuil - 10.0 + 130.0);
    // Clamped before the cast, because converting an out-of-range double to int is undefined. A
    // NaN threshold fails the comparison and gives bin 0.
    const int bas = ! (plancher > 0) ? 0 : (plancher >= nbCasesHisto - 1 ? nbCasesHisto - 1 : (int) plancher);

    double nombreTotal = 0, energieTotale = 0;
    for (int b = bas; b < nbCasesHisto; ++b)
    {
        nombreTotal += histoNombre[b];
        energieTotale += histoEnergie[b];
    }
    if (! (nombreTotal > 0 && energieTotale > 0))
        return 0;

    // Walk down from the loudest bin until 5 % of the blocks are taken, taking a share of
    // the bin where the quota runs out.
    double reste = 0.05 * nombreTotal, somme = 0, pris = 0;
    for (int b = nbCasesHisto - 1; b >= bas && reste > 0; --b)
    {
        // For 100 blocks the quota is 5. If the top bin holds 3 and the next one 4, the second
        // pass takes 2 and adds half of that bin's energy.
        const double t = std::min (histoNombre[b], reste);
        if (histoNombre[b] > 0)
            somme += histoEnergie[b] * t / histoNombre[b];
        pris += t;
        reste -= t;
    }
    if (! (pris > 0 && somme > 0))
        return 0;
    return 10.0 * std::log10 ((somme / pris) / (energieTotale / nombreTotal));
}

// Takes the low, middle and high shares, then `coups` and `largeur`. The first rule that fits
// wins, so moving one changes the results of those below it.
Verdict familleDuSon (double g, double m, double a, double c, double l) noexcept
{
    if (! (g + m + a > 0))
        return { incertain, 0.0 };
    if (g > 0.72 && c > 9.5)
        return { kick, 0.6 };
    // Reached only when the hits are not sharp enough for a kick: a low share of 0.8 gives a kick
    // at 10 dB and a bass at 6 dB.
    if (g > 0.72)
        return { basse, 0.65 };
    if (g < 0.1 && a > 0.5)
        return { charley, 0.65 };
    if (m > 0.4 && g < 0.35 && c > 10)
        return { caisseClaire, 0.5 };
    if (g > 0.1 && c > 8)
        return { percussions, 0.5 };
    // Tested before the pad rule, so a wide, steady sound with both lows and highs counts as a
    // mix.
    if (g > 0.2 && a > 0.08 && c < 8)
        return { mix, 0.45 };
    if (l > 0.25 && c < 4.5)
        return { nappe, 0.45 };
    return { incertain, 0.35 };
}

std::string normaliserNom (const std::string& nom)
{
    // The space added at each end lets words like " kick" or " bus " match at the edges of the
    // name too: "Flûte_2" becomes " flute 2 ".
    std::string texte (1, ' ');
    texte.reserve (nom.size() * 2 + 2);
    for (size_t i = 0; i < nom.size(); ++i)
    {
        const auto octet = (unsigned char) nom[i];
        // Zero past the end, so a name cut in the middle of a character is not read beyond its
        // last byte.
        const auto suivant = i + 1 < nom.size() ? (unsigned char) nom[i + 1] : 0;
        if (octet == 0xC5 && (suivant == 0x92 || suivant == 0x93)) // Œ œ
        {
            texte += "oe";
            ++i;
        }
        else if (octet == 0xC3 && estContinuation (suivant))
        {
            texte += lettreLatine (suivant);
            ++i;
        }
        else if ((octet >= 'a' && octet <= 'z') || (octet >= '0' && octet <= '9'))
            texte += (char) octet;
        else if (octet >= 'A' && octet <= 'Z')
            texte += (char) (octet - 'A' + 'a');
        else
            texte += ' ';
    }
    texte += ' ';
    return texte;
}

// Expects text from `normaliserNom`: the words are lower case, unaccented and rely on its spaces.
int familleDuNom (const std::string& t)
{
    if (t.find_first_not_of (' ') == std::string::npos)
        return automatique;

    // The order settles overlaps: "bass drum" is a kick, "drum bus" a mix, "lead vox" a voice.
    if (contient (t, { " mix", "master", " bus ", " buss", " stem", "somme", " sum ", "bounce", " st out",
                       "stereo out", "premix", "submix", " group", " groupe" }))
        return mix;
    if (contient (t, { " kick", " kik ", " bd ", "bassdrum", "bass drum", "grosse caisse" }))
        return kick;
    if (contient (t, { " kit", " drums ", "drum loop", "drumloop", "batterie", "breakbeat", "break beat",
                       "drumkit", " beat " }))
        return percussions;
    if (contient (t, { " snare", " snr", " clap", " snap", " rim", "caisse claire", " sd ", " sn ", " clp" }))
        return caisseClaire;
    if (contient (t, { " hihat", " hi hat", " hat", " hh", "cymbal", " crash", " ride", " splash", " china",
                       "shaker", " tamb", "charley", " open hat" }))
        return charley;
    // Must precede the voice list, whose " harmon" would also match these two instruments.
    if (contient (t, { " harmonium", " harmonica" }))
        return contient (t, { " harmonica" }) ? bois : clavier;
    // Ahead of the percussion list, where " drum" would claim "hang drum".
    if (contient (t, { " steel", " handpan", " hang drum" }))
        return clavier;
    if (contient (t, { " perc", "conga", "bongo", " tom", "djemb", "cajon", "timbal", "cowbell", " clave",
                       "guiro", "darbouk", "darbuk", "derbouk", "bendir", "tabla", "taiko", " udu", "agogo",
                       "triangle", "woodblock", " drum", "karkab", "qraqeb" }))
        return percussions;
    // Ahead of the bass list, because " bass" also matches "bassoon" and "bass clarinet".
    if (contient (t, { " flute", " flut", "piccolo", "clarinet", "oboe", "hautbois", "bassoon", "basson", " sax",
                       "recorder", "whistle", " ney ", " nay ", "duduk", "shakuhachi", " fife", "woodwind",
                       " bois ", "ocarina", "gasba", "zorna", "zurna", "ghaita", "pan flute", "flageolet" }))
        return bois;
    // Ahead of the guitar list, so "bass guitar" is a bass.
    if (contient (t, { " 808", " bass", " basse", " sub ", " subbass", "contrebasse", "contrabass", "low end",
                       " lowend" }))
        return basse;
    // Ahead of the keyboard list, whose " lead" would take "lead vox".
    if (contient (t, { " vox", " vocal", " voc ", " voix", " voice", " chant", "choeur", " choir", " adlib",
                       " ad lib", " rap ", " bv ", "backing", "acapella", "a cappella", "acappella", " talk",
                       " spoken", " harmon", " lead v" }))
        return voix;
    if (contient (t, { " brass", "trumpet", "trompette", "trombone", " horn", " cor ", " tuba", "flugel",
                       "cornet", "euphonium", " bugle", " cuivre" }))
        return cuivres;
    if (contient (t, { "string", " violin", " violon", " viola", " cello", "violoncelle", " erhu", " harp",
                       "orchestr", "ensemble", "pizz", " fiddle", "kamanja", "kamenja", " rebab", " alto ",
                       "quartet" }))
        return cordes;
    if (contient (t, { " guitar", " gtr", " gt ", " strat", " tele ", "les paul", " nylon", " banjo", "mandolin",
                       "ukulele", " uke ", " oud", "guzheng", " koto", " sitar", "bouzouki", "mandole", "gumbri",
                       "guembri", " lute", " luth" }))
        return guitare;
    if (contient (t, { " piano", " keys", " key ", " rhodes", " wurli", "epiano", "e piano", " organ", " orgue",
                       " clav", " synth", " pluck", " arp", " lead", "marimba", "kalimba", "vibraphone",
                       " vibes", " xylo", " glock", "celesta", " bell", "mallet", " accord", "harpsichord",
                       "clavecin", " chord", " stab", "mellotron", " moog", " juno", " prophet", "music box",
                       "boite a musique", "mbira", "balafon", "santur", "santoor", "dulcimer", "qanun",
                       "kanun", "cimbalom" }))
        return clavier;
    // Last, so a more specific word decides first: "string pad" goes to the strings and "synth
    // pad" to the keyboards.
    if (contient (t, { " pad", " nappe", "atmos", "ambient", "ambiance", " drone", "texture", " swell",
                       "soundscape", " evolving" }))
        return nappe;
    return automatique;
}

Reconnaissance combiner (int familleNom, const Verdict& son, double grave)
{
    Reconnaissance r;
    // A name that gives no family in this range leaves the decision, and its confidence, to the
    // sound alone.
    if (familleNom < premiereReconnue || familleNom > derniereChoisie)
    {
        r.reconnue = son.famille;
        r.confiance = son.confiance;
        r.source = sources::son;
        return r;
    }

    // Only these four families are checked against the sound; for the others the name is taken at
    // its word.
    const bool contredit = ((familleNom == kick || familleNom == basse) && grave < 0.12)
                           || (familleNom == charley && grave > 0.5)
                           || (familleNom == voix && grave > 0.7);
    if (contredit)
    {
        r.reconnue = son.famille;
        // Capped because the two clues disagree. A track named "Kick" with a low share of 0.05 and
        // mostly highs becomes `charley`, at 0.5 instead of 0.65.
        r.confiance = std::min (0.5, son.confiance);
        r.source = sources::son;
        r.note = "le nom dit « " + nomFamille (familleNom) + " » mais le son ne colle pas : je me fie au son";
        return r;
    }

    r.reconnue = familleNom;
    // Higher than `familleDuSon` ever gives (0.65 at most), so `confiance` words a name match as
    // "sûr" and a sound match as "assez sûr" at best.
    r.confiance = 0.9;
    r.source = sources::nom;
    return r;
}

void reconnaitre (Appris& appris, const std::string& nomPiste)
{
    const PartsSpectre parts = partagerSpectre (appris.spectre);
    appris.grave = parts.grave;
    appris.medium = parts.medium;
    appris.aigu = parts.aigu;
    appris.centroide = parts.centroide;

    // Uses the shares stored just above, so the spectrum has to be split first.
    const Verdict son = familleDuSon (appris.grave, appris.medium, appris.aigu, appris.coups, appris.largeur);
    Reconnaissance r = combiner (familleDuNom (normaliserNom (nomPiste)), son, appris.grave);

    // The name is kept as typed; the normalised form serves only for the search.
    appris.nom = nomPiste;
    appris.reconnue = r.reconnue;
    appris.confiance = r.confiance;
    appris.source = r.source;
    appris.note = std::move (r.note);
}

namespace motsReconnaissance
{
std::string dapresNom (const std::string& nomPiste)
{
    return "d'après le nom de la piste « " + nomPiste + " »";
}

std::string confiance (double c)
{
    const double pourcent = std::isfinite (c) ? std::clamp (100.0 * c, -1.0e15, 1.0e15) : 0.0;
    const char* mot = c >= 0.8 ? "sûr" : c >= 0.55 ? "assez sûr"
                                                   : "pas sûr, je corrige moins fort";
    return "confiance " + ecrireNombre (pourcent, 0, Arrondi::auPair, "-") + " % : " + mot;
}
} // namespace motsReconnaissance
} // namespace matcheq
