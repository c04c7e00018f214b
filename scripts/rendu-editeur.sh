#!/usr/bin/env bash
# Renders the editor in each of its states at 1× (920 × 668) and 2× (1840 × 1336), for review
# by eye, into <dossier>/1x and <dossier>/2x. No display needed.
#
#     bash scripts/rendu-editeur.sh [dossier]     (default: out/editeur)
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dossier="${1:-out/editeur}"
case "$dossier" in /*) ;; *) dossier="$PWD/$dossier" ;; esac

bash "$racine/scripts/rendre-vues.sh" "$dossier/1x" 1
bash "$racine/scripts/rendre-vues.sh" "$dossier/2x" 2
