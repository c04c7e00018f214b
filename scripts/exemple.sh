#!/usr/bin/env bash
# The README's main command: installs what is missing, builds `nuvel`, makes the built-in
# example (a short mix of synthesised instruments, always the same) and corrects it. Writes into
# out/exemple/ the example, the corrected file, the report as JSON, a picture of the editor and
# the plug-in's saved state, then prints the report. Seconds once built.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

bash scripts/installer-dependances.sh

export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=true
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target nuvel -j"$(nproc)"
nuvel=build/release/tools/nuvel/nuvel

sortie=out/exemple
mkdir -p "$sortie"
"$nuvel" --exemple "$sortie/exemple.wav"
"$nuvel" "$sortie/exemple.wav" -o "$sortie/exemple-corrige.wav" --nom "Mix démo" \
    --rapport "$sortie/rapport.json" --image "$sortie/editeur.png" --etat "$sortie/exemple.etat"

echo
echo "Écrits dans $sortie/ : exemple.wav (l'original), exemple-corrige.wav, rapport.json, editeur.png, exemple.etat"
