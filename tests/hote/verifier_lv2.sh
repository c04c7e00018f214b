#!/usr/bin/env bash
# Checks the built LV2 bundle the way an LV2 host discovers it, with lilv's own tools.
set -euo pipefail
bundle="$1"
uri="$2"
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cp -r "$bundle" "$dossier/"
export LV2_PATH="$dossier"

liste=$(lv2ls)
echo "$liste"
grep -qxF "$uri" <<<"$liste" || { echo "lv2ls does not list $uri"; exit 1; }

info=$(lv2info "$uri")
echo "$info"
echo "$info" | grep -q 'Name:[[:space:]]*Nuvel' || { echo "name missing"; exit 1; }
# Two audio inputs and two audio outputs.
[ "$(echo "$info" | grep -c 'Type:.*AudioPort')" -ge 4 ] || [ "$(echo "$info" | grep -A3 'Port [0-9]*:' | grep -c 'AudioPort')" -ge 4 ] \
    || { echo "expected four audio ports"; exit 1; }
# The five parameters, exposed as LV2 parameters.
for p in amount bypass famille cible pente; do
    grep -q "$uri:$p" "$dossier"/*/*.ttl || { echo "parameter $p missing"; exit 1; }
done
echo "LV2 bundle OK"
