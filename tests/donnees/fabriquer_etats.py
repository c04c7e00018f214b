#!/usr/bin/env python3
"""Builds the reference saved states byte by byte from the format's rules, without the plug-in.

  etat_vide.bin    a fresh instance: default parameters, nothing learned
  etat_appris.bin  set parameters and a learned profile with known values
  etat_reference.bin  the same, with a reference in force (a REFERENCE child of APPRIS)

The test suite builds the same instance state in the plug-in, saves it and compares the bytes.
Run from anywhere: python3 tests/donnees/fabriquer_etats.py
"""
import os
import struct

ICI = os.path.dirname(os.path.abspath(__file__))
POINTS = 61

# Characters the framework writes as they are inside an attribute; anything else is escaped.
LEGAUX = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
             " .,;:-()_+=?!$#@[]/|*%~{}'\\")
NOMMES = {"&": "&amp;", '"': "&quot;", ">": "&gt;", "<": "&lt;"}


def echapper(texte):
    return "".join(c if c in LEGAUX else NOMMES.get(c, "&#%d;" % ord(c)) for c in texte)


def nombre(x):
    """A double as the framework writes a value tree property: one decimal for whole numbers,
    otherwise fixed notation with a number of decimals set by the magnitude, trailing zeros cut.
    Only the plain range 1e-5 < |x| < 1e6 is needed here."""
    x = float(x)
    if x == int(x):
        return "%.1f" % x
    a = abs(x)
    assert 1e-5 < a < 1e6
    if a < 1e-4: decimales = 20
    elif a < 1e-3: decimales = 19
    elif a < 1e-2: decimales = 18
    elif a < 1e-1: decimales = 17
    elif a < 1: decimales = 16
    elif a < 1e1: decimales = 15
    elif a < 1e2: decimales = 14
    elif a < 1e3: decimales = 13
    elif a < 1e4: decimales = 12
    elif a < 1e5: decimales = 11
    else: decimales = 10
    return ("%.*f" % (decimales, x)).rstrip("0")


BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def tableau(valeurs):
    """61 floats as 244 little-endian bytes, then the byte count, a point, and six bits per
    character taken from bit 0 of byte 0 upward, least significant bit first."""
    assert len(valeurs) == POINTS
    octets = b"".join(struct.pack("<f", v) for v in valeurs)
    entier = int.from_bytes(octets, "little")
    nb = (len(octets) * 8 + 5) // 6
    return "%d." % len(octets) + "".join(BASE64[(entier >> (6 * i)) & 63] for i in range(nb))


def attributs(paires):
    return "".join(' %s="%s"' % (nom, echapper(valeur)) for nom, valeur in paires)


def etat(parametres, appris, reference=None):
    """The state's bytes; `reference`, when given, is the attribute list of the REFERENCE
    element, APPRIS's only child (an element with children is written with a closing tag)."""
    xml = '<?xml version="1.0" encoding="UTF-8"?> <NUVEL>'
    # The framework creates its PARAM children in the byte order of the parameter IDs.
    for ident in sorted(parametres, key=lambda s: s.encode()):
        xml += "<PARAM%s/>" % attributs([("id", ident), ("value", nombre(parametres[ident]))])
    if reference is None:
        xml += "<APPRIS%s/></NUVEL>" % attributs(appris)
    else:
        xml += "<APPRIS%s><REFERENCE%s/></APPRIS></NUVEL>" % (attributs(appris), attributs(reference))
    texte = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(texte)) + texte + b"\0"


DEFAUTS = {"amount": 50, "bypass": 0, "famille": 0, "cible": 0, "pente": -3}


def profil_connu():
    spectre = [-60.0 + 0.37 * i for i in range(POINTS)]
    spectre[0] = spectre[60] = -200.0
    bruit = [-100.0 - 0.25 * i for i in range(POINTS)]
    correction = [-9.0 + 0.25 * i for i in range(POINTS)]
    return [
        ("v", "1"), ("appris", "1"),
        ("spectre", tableau(spectre)), ("bruit", tableau(bruit)), ("aBruit", "1"),
        ("grave", nombre(0.25)), ("medium", nombre(0.5)), ("aigu", nombre(0.25)),
        ("coups", nombre(12.5)), ("attaques", nombre(3.75)), ("largeur", nombre(0.125)),
        ("centroide", nombre(1234.5)), ("secondes", nombre(20.0)),
        ("reconnue", "6"), ("confiance", nombre(0.875)), ("source", "2"),
        ("nom", "Voix « lead » & <chœurs> \"a\""),
        ("note", "Le nom dit « Voix », le son dit « Cuivres »"),
        ("aCourbe", "1"), ("correction", tableau(correction)),
        ("famille", "6"), ("cible", "3"), ("pente", nombre(-4.5)),
    ]


def reference_connue():
    """Spectrum, name and seconds of sound, in their written order; the lowest point has no
    level, as a reference's band below its own floor has none."""
    spectre = [-50.0 + 0.2 * i for i in range(POINTS)]
    spectre[0] = -200.0
    return [
        ("spectre", tableau(spectre)),
        ("nom", "Référence « claire » & <mix> \"v2\".wav"),
        ("secondes", nombre(187.25)),
    ]


def main():
    fichiers = {
        "etat_vide.bin": etat(DEFAUTS, [("v", "1"), ("appris", "0")]),
        "etat_appris.bin": etat({"amount": 75, "bypass": 1, "famille": 6, "cible": 3, "pente": -4.5},
                                profil_connu()),
        "etat_reference.bin": etat({"amount": 75, "bypass": 1, "famille": 6, "cible": 3, "pente": -4.5},
                                   profil_connu(), reference_connue()),
    }
    for nom, octets in fichiers.items():
        with open(os.path.join(ICI, nom), "wb") as f:
            f.write(octets)


if __name__ == "__main__":
    main()
