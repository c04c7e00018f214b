#!/usr/bin/env bash
# Soak test (not part of CI): at least ten minutes of simulated playback, in real time, through
# the built VST3 and LV2 at once, with the parameters automated, host bypass, saves, loads into
# fresh instances, track names, the editor opened and closed, prepares at other sample rates
# and new listens. Prints the memory after each minute; fails when the memory at the end is
# above what it was after the first minute, or on any crash, non-finite sample or allocation
# or lock in Nuvel's code on the audio thread.
#
#   bash scripts/endurance.sh [minutes]        (default 10)
#
# NUVEL_BUILD chooses the build directory (default build/release, built here if needed).
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

minutes="${1:-10}"
dossier="${NUVEL_BUILD:-build/release}"

configurer "$dossier"
cmake --build "$dossier" --target tests_hote -j"$coeurs"

hote="$dossier/tests/hote/tests_hote"
[ -x "$hote" ] || { echo "tests_hote not found in $dossier" >&2; exit 1; }

echo "Soak: $minutes minute(s) of playback through VST3 and LV2 ($(date +%T))"
NUVEL_ENDURANCE_MINUTES="$minutes" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$hote" --gtest_filter='Endurance.*' --gtest_color=no
