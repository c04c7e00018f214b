#!/usr/bin/env bash
# The README's main command: installs what is missing, builds `nuvel`, makes the built-in
# example (a short mix of synthesised instruments with a boomy low-mid and a harsh resonance,
# always the same) and corrects it at Amount 100 %. Writes into out/exemple/ the example, the
# corrected file, the before/after file to listen to, the report as JSON, a picture of the
# editor and the plug-in's saved state, then prints the report. One line per step; the tools'
# output goes to build/journaux/exemple.log. Seconds once built.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

journal exemple
faire "Installation des dépendances" bash scripts/installer-dependances.sh
faire "Configuration (Release)" configurer build/release
construire "Construction de nuvel" build/release --target nuvel -j"$coeurs"
nuvel=build/release/tools/nuvel/nuvel

sortie=out/exemple
mkdir -p "$sortie"
faire "Fabrication de l'exemple" "$nuvel" --exemple "$sortie/exemple.wav"
echo "Correction de l'exemple (Amount 100 %) :"
echo
"$nuvel" "$sortie/exemple.wav" -o "$sortie/exemple-corrige.wav" --nom "Mix démo" --amount 100 \
    --ab "$sortie/exemple-ab.wav" --rapport "$sortie/rapport.json" --image "$sortie/editeur.png" \
    --etat "$sortie/exemple.etat"

echo
echo "À écouter : $sortie/exemple-ab.wav (4 s d'original, 4 s corrigé, tour à tour, même sonie)"
echo "L'éditeur : $sortie/editeur.png ; aussi écrits : exemple.wav (l'original), exemple-corrige.wav, rapport.json, exemple.etat"
