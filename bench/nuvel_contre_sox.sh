#!/usr/bin/env bash
# Wall time of `nuvel` doing its whole job on a 3-minute stereo 48 kHz file (listen, recognise,
# design, render, report) against sox applying a 29-band equaliser to the same file (one
# `equalizer` effect at each third-octave centre of the bells, Q 3), side by side with hyperfine.
# Prints hyperfine's table and the ratio nuvel / sox (below 1: nuvel is faster).
#
#   bash bench/nuvel_contre_sox.sh [path/to/nuvel] [runs]
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/commun.sh" || exit 1
nuvel="$(cd "$appel" && realpath "${1:-$racine/build/release/tools/nuvel/nuvel}")"
essais="${2:-10}"
[ -x "$nuvel" ] || { echo "nuvel introuvable : $nuvel (cmake --build build/release --target nuvel)" >&2; exit 1; }

dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
cd "$dossier"

# The built-in example (24 s of synthesised band, 24-bit) repeated to exactly 3 minutes.
"$nuvel" --exemple exemple.wav >/dev/null
sox exemple.wav piste.wav repeat 7 trim 0 180

# The sox equaliser: the bells' centres, 1000 · 2^((k − 16)/3) Hz, alternately ±1 dB (the cost
# does not depend on the gains).
egaliseur=()
for k in $(seq 0 28); do
    egaliseur+=(equalizer "$(awk -v k="$k" 'BEGIN { printf "%.2f", 1000 * 2 ^ ((k - 16) / 3) }')" 3q $((k % 2 ? -1 : 1)))
done

hyperfine -N --warmup 1 --runs "$essais" --export-csv temps.csv \
    -n nuvel "$nuvel piste.wav -o nuvel.wav" \
    -n sox "sox -V1 piste.wav sox.wav ${egaliseur[*]}"

awk -F, '$1 == "nuvel" { n = $2 } $1 == "sox" { s = $2 }
         END { printf "\nnuvel / sox = %.2f (nuvel %.2f s, sox %.2f s, moyennes)\n", n / s, n, s }' temps.csv
