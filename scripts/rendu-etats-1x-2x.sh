#!/usr/bin/env bash
# Renders the editor in each of its states at 1× (920 × 668) and 2× (1840 × 1336), for review
# by eye, into <dossier>/1x and <dossier>/2x. No display needed.
#
#     bash scripts/rendu-etats-1x-2x.sh [dossier]     (default: out/editeur)
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1
dossier="${1:-out/editeur}"
case "$dossier" in /*) ;; *) dossier="$appel/$dossier" ;; esac

bash scripts/rendu-etats.sh "$dossier/1x" 1
bash scripts/rendu-etats.sh "$dossier/2x" 2
