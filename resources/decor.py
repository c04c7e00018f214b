#!/usr/bin/env python3
"""Makes decor-clair.jpg, the background picture of the editor's light theme.

A dark ground shading from plum on the left to slate blue on the right, darker bands at the
top and bottom, about 25 thin parallel wavy lines running from upper left to lower right
(pink on the left turning light blue on the right, with a faint glow) and a fine grain.
1840 × 1336 pixels, twice the editor's layout, saved as a baseline JPEG.

Needs python3 and ImageMagick's convert. The geometry is computed here and drawn by
ImageMagick; the grain uses a fixed seed, so one ImageMagick release always gives the same
file. The picture is committed next to this script; run it again only to change the design:

    python3 resources/decor.py [output.jpg]
"""
import math
import os
import subprocess
import sys
import tempfile

LARGEUR, HAUTEUR = 1840, 1336
PRUNE, ARDOISE = "#3a1f3b", "#253450"       # ground, left and right
ROSE, BLEU_CLAIR = "#f7a8cc", "#a9d2ff"      # lines, left and right
NB_LIGNES = 25
ANGLE = math.radians(24.0)                   # downward slope of the lines
ECART = 58.0                                 # distance between neighbouring lines (px)
AMPLITUDE, ONDE = 26.0, 520.0                # wave height and length along a line (px)
BANDE, SOMBRE_BANDE = 330, 38                # height (px) and darkest level (%) of the end bands


def lignes():
    """One MVG drawing command per wavy line."""
    dx, dy = math.cos(ANGLE), math.sin(ANGLE)
    nx, ny = -dy, dx
    cx, cy = LARGEUR / 2.0, HAUTEUR / 2.0
    portee = math.hypot(LARGEUR, HAUTEUR) / 2.0 + 60.0
    commandes = []
    for i in range(NB_LIGNES):
        decalage = (i - (NB_LIGNES - 1) / 2.0) * ECART
        phase = 0.23 * i                      # neighbours drift slightly, like a moiré
        opacite = 0.34 + 0.30 * (0.5 + 0.5 * math.sin(1.7 * i + 0.4))
        epaisseur = 1.3 + 0.5 * (i % 3 == 0)
        points = []
        t = -portee
        while t <= portee:
            onde = AMPLITUDE * math.sin(2.0 * math.pi * t / ONDE + phase) \
                 + 0.35 * AMPLITUDE * math.sin(2.0 * math.pi * t / (ONDE * 2.7) + 1.3 * phase)
            x = cx + dx * t + nx * (decalage + onde)
            y = cy + dy * t + ny * (decalage + onde)
            points.append(f"{x:.1f},{y:.1f}")
            t += 6.0
        commandes.append(f"fill none stroke-linecap round stroke-linejoin round "
                         f"stroke rgba(255,255,255,{opacite:.3f}) stroke-width {epaisseur:.2f} "
                         "polyline " + " ".join(points))
    return commandes


def main():
    sortie = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "decor-clair.jpg")
    taille = f"{LARGEUR}x{HAUTEUR}"
    with tempfile.TemporaryDirectory() as dossier:
        masque = os.path.join(dossier, "lignes.png")
        dessin = ["convert", "-size", taille, "xc:none"]
        for ligne in lignes():
            dessin += ["-draw", ligne]
        subprocess.run(dessin + [masque], check=True)

        commande = [
            "convert", "-seed", "2417",
            # ground
            "-size", taille, "-define", "gradient:direction=east", f"gradient:{PRUNE}-{ARDOISE}",
            # the lines' glow, then the lines, coloured pink to light blue from left to right
            "(", "-size", taille, "-define", "gradient:direction=east", f"gradient:{ROSE}-{BLEU_CLAIR}",
            "(", masque, "-blur", "0x7", "-channel", "A", "-evaluate", "multiply", "0.55", "+channel", ")",
            "-compose", "CopyOpacity", "-composite", ")",
            "-compose", "Over", "-composite",
            "(", "-size", taille, "-define", "gradient:direction=east", f"gradient:{ROSE}-{BLEU_CLAIR}",
            masque, "-compose", "CopyOpacity", "-composite", ")",
            "-compose", "Over", "-composite",
            # darker bands at the top and the bottom: a soft vertical shading mask
            "(", "+define", "gradient:direction",
            "-size", f"{LARGEUR}x{BANDE}", f"gradient:gray{SOMBRE_BANDE}-white",
            "-size", f"{LARGEUR}x{HAUTEUR - 2 * BANDE}", "xc:white",
            "-size", f"{LARGEUR}x{BANDE}", f"gradient:white-gray{SOMBRE_BANDE}",
            "-append", "-blur", "0x40", ")",
            "-compose", "Multiply", "-composite",
            # fine grain
            "(", "-size", taille, "xc:gray50", "-attenuate", "0.35", "+noise", "Gaussian",
            "-colorspace", "Gray", ")",
            "-compose", "SoftLight", "-composite",
            "-strip", "-interlace", "None", "-sampling-factor", "2x2", "-quality", "86",
            "JPEG:" + sortie,
        ]
        subprocess.run(commande, check=True)


if __name__ == "__main__":
    main()
