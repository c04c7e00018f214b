#!/usr/bin/env bash
# Renders the editor in each of its states (waiting, listening, re-listening, fading in,
# applied, bypassed, hand-chosen family, uncertain recognition, 32 kHz design, Amount at 200 %, a reference in force) to PNG files
# for review by eye. No display needed. The renderer (tests/rendu_etats) stages the states
# through the tests' seam: it is built with the tests (NUVEL_TESTS, on by default).
#
#     bash scripts/rendu-etats.sh [dossier] [échelle]     (default: out/vues, 1)
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

configurer build/release
cmake --build build/release --target rendu_etats -j"$coeurs"

# The fonts are pinned so that two renders of the same state match.
polices=/usr/share/fonts/truetype/dejavu
[ -d "$polices" ] && export JUCE_FONT_PATH="$polices"
build/release/tests/rendu_etats/rendu_etats "${1:-out/vues}" "${2:-1}"
