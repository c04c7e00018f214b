#!/usr/bin/env bash
# The README's main command: installs what is missing, builds `nuvel`, makes the built-in
# example (a short mix of synthesised instruments, always the same) and corrects it. Writes into
# out/exemple/ the example, the corrected file, the report as JSON, a picture of the editor and
# the plug-in's saved state, then prints the report. Seconds once built.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

configurer build/release
cmake --build build/release --target nuvel -j"$coeurs"
nuvel=build/release/tools/nuvel/nuvel

sortie=out/exemple
mkdir -p "$sortie"
"$nuvel" --exemple "$sortie/exemple.wav"
"$nuvel" "$sortie/exemple.wav" -o "$sortie/exemple-corrige.wav" --nom "Mix démo" \
    --rapport "$sortie/rapport.json" --image "$sortie/editeur.png" --etat "$sortie/exemple.etat"

echo
echo "Écrits dans $sortie/ : exemple.wav (l'original), exemple-corrige.wav, rapport.json, editeur.png, exemple.etat"
