#!/usr/bin/env python3
"""Writes the seed corpus of the saved-state fuzzer into the directory given as argument:
valid states built from the format's rules (as the reference files are), and mutations of
them that reach each reading rule and each refusal."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "donnees"))
import fabriquer_etats as f  # noqa: E402

NAN = struct.unpack("<f", b"\x00\x00\xc0\x7f")[0]
PARAMS = {"amount": 75, "bypass": 1, "famille": 6, "cible": 3, "pente": -4.5}


def remplacer(appris, nom, valeur):
    return [(n, valeur if n == nom else v) for n, v in appris if valeur is not None or n != nom]


def graines():
    connu = f.profil_connu()
    vide = f.etat(f.DEFAUTS, [("v", "1"), ("appris", "0")])
    appris = f.etat(PARAMS, connu)
    yield "vide", vide
    yield "appris", appris
    ref = f.reference_connue()
    yield "reference", f.etat(PARAMS, connu, ref)
    yield "reference_sans_appris", f.etat(f.DEFAUTS, [("v", "1"), ("appris", "0")], ref)
    yield "reference_nom_controle", f.etat(PARAMS, connu, remplacer(ref, "nom", "a\tb.wav"))
    yield "reference_spectre_nan", f.etat(PARAMS, connu, remplacer(ref, "spectre", f.tableau([NAN] * 61)))

    def variante(nom, valeur, params=PARAMS):
        return f.etat(params, remplacer(connu, nom, valeur))

    yield "reconnue_20", variante("reconnue", "20")
    yield "coups_nan", variante("coups", "nan")
    yield "pente_texte", variante("pente", "-12 dB")
    yield "sans_spectre", variante("spectre", None)
    yield "spectre_240", variante("spectre", "240." + f.tableau([-10.0] * 61)[len("244."):])
    yield "spectre_nan", variante("spectre", f.tableau([NAN if i == 7 else -10.0 for i in range(61)]))
    yield "spectre_hors_bornes", variante("spectre", f.tableau([-1e30 if i % 2 else 1e30 for i in range(61)]))
    yield "bruit_casse", variante("bruit", "244.AB+")
    yield "correction_bornes", variante("correction", f.tableau([8.0 if i % 2 else -20.0 for i in range(61)]))
    yield "sans_courbe", variante("aCourbe", "0")
    yield "nom_unicode", variante("nom", "Basse « sub » &#x1F3B8; \n")
    yield "param_nan", appris.replace(b'value="75.0"', b'value="nan"')

    minuscule = appris.replace(b"NUVEL", b"nuvel")
    yield "racine_minuscule", minuscule
    texte = appris[8:-1]
    yield "tronque", appris[:len(appris) // 2]
    yield "longueur_trop_grande", struct.pack("<II", 0x21324356, len(texte) + 1000) + texte + b"\0"
    yield "magie_fausse", b"VC2?" + appris[4:]
    yield "autre_racine", appris.replace(b"NUVEL", b"AUTRE")
    yield "deux_profils", appris.replace(b"</NUVEL>", b'<APPRIS v="1" appris="0"/></NUVEL>')
    yield "enfant_inconnu", appris.replace(b"</NUVEL>", b'<AUTRE id="pente" value="2"><X/></AUTRE></NUVEL>')
    doctype = b'<!DOCTYPE NUVEL [<!ENTITY a "x">]><NUVEL><PARAM id="amount" value="&a;"/></NUVEL>'
    yield "doctype", struct.pack("<II", 0x21324356, len(doctype)) + doctype + b"\0"
    binaire = b'<NUVEL><PARAM id="amount" base64:value="4.AAAAAA"/></NUVEL>'
    yield "binaire", struct.pack("<II", 0x21324356, len(binaire)) + binaire + b"\0"


def main():
    dossier = sys.argv[1]
    os.makedirs(dossier, exist_ok=True)
    for nom, octets in graines():
        with open(os.path.join(dossier, "graine_" + nom), "wb") as fichier:
            fichier.write(octets)


if __name__ == "__main__":
    main()
