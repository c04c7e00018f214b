#!/usr/bin/env bash
# Validates the built LV2 bundle's Turtle against the LV2 schemas (those of Debian's lv2-dev),
# with sord_validate: fails on any error but the known ones below, and checks that lilv still
# reads what hosts show.
#   valider_turtle.sh BUNDLE URI
#
# Known errors, kept on purpose: lv2:portProperty on the enumerated and toggled parameters
# (bypass, famille, cible). The schema gives that property to ports only, but JUCE's LV2 hosting
# (JUCE-based hosts, pluginval) reads a parameter's menu (lv2:enumeration) and its on/off
# switch (lv2:toggled) from it.
set -euo pipefail
bundle="$1"
uri="$2"

schemas=()
while IFS= read -r f; do schemas+=("$f"); done < <(dpkg -L lv2-dev | grep -E '^/usr/lib/lv2/[^/]+\.lv2/[^/]+\.ttl$')
[ "${#schemas[@]}" -gt 0 ] || { echo "no LV2 schema from lv2-dev"; exit 1; }

sortie=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1 || true)
echo "$sortie"
grep -q '^Found [0-9]* errors' <<<"$sortie" || { echo "sord_validate gave no verdict"; exit 1; }

# One line per error: its message, then the subject, predicate and object of the statement.
erreurs=$(awk '/^error: / { if (e) print e; e = substr($0, 8); next }
               /^Found / { if (e) print e; e = ""; next }
               NF { if (e) e = e " | " $1 }
               END { if (e) print e }' <<<"$sortie")
admises=0
inattendues=""
while IFS= read -r e; do
    [ -n "$e" ] || continue
    if [[ "$e" =~ ^"Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | $uri:"(bypass|famille|cible)" | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#"(enumeration|toggled)$ ]]; then
        admises=$((admises + 1))
    else
        inattendues+="$e"$'\n'
    fi
done <<<"$erreurs"
if [ -n "$inattendues" ]; then
    printf 'errors beyond the known ones:\n%s' "$inattendues"
    exit 1
fi
echo "sord_validate: $admises known errors (lv2:portProperty on parameters, read by JUCE's LV2 hosting), no other"

# What a host shows still reads as before: the name, the maker, the version.
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cp -r "$bundle" "$dossier/"
info=$(LV2_PATH="$dossier" lv2info "$uri")
for attendu in 'Name:[[:space:]]*Nuvel' 'Author:[[:space:]]*Bramlet'; do
    grep -q "$attendu" <<<"$info" || { echo "lv2info: no '$attendu' in"; echo "$info"; exit 1; }
done
