#!/usr/bin/env bash
# Checks the built LV2 bundle the way an LV2 host discovers it, with lilv's own tools.
set -euo pipefail
bundle="$1"
uri="$2"
echelle="${3:-}" # the build's scale point step (cmake/EchelleLv2.cmake), to run it once more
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
ttl=$(cat "$dossier"/*/*.ttl)
grep -qF "@prefix plug:  <$uri:>" <<<"$ttl" || { echo "parameters not under $uri:"; exit 1; }
for p in amount bypass famille cible pente; do
    grep -A1 -x "plug:$p" <<<"$ttl" | grep -q 'a lv2:Parameter' || { echo "parameter $p missing"; exit 1; }
done
# Ranges and defaults as the host reads them.
verifier() {
    local bloc
    bloc=$(sed -n "/^plug:$1\$/,/ \.\$/p" <<<"$ttl")
    for attendu in "lv2:default $2" "lv2:minimum $3" "lv2:maximum $4"; do
        grep -qF "$attendu" <<<"$bloc" || { echo "parameter $1: expected $attendu in"; echo "$bloc"; exit 1; }
    done
}
verifier amount 50 0 200
verifier famille 0 0 13
verifier cible 0 0 3
verifier pente -3 -9 3
# An enumerated parameter's scale points carry the values of its own range, one per step, in
# order: a host sends the value of the entry the user picks as the parameter's plain value.
enumeres=0
for p in $(sed -n 's/^plug:\([a-z]*\)$/\1/p' <<<"$ttl"); do
    bloc=$(sed -n "/^plug:$p\$/,/ \.\$/p" <<<"$ttl")
    grep -q 'lv2:portProperty lv2:enumeration' <<<"$bloc" || continue
    enumeres=$((enumeres + 1))
    minimum=$(sed -n 's/.*lv2:minimum \([^ \t;]*\).*/\1/p' <<<"$bloc")
    maximum=$(sed -n 's/.*lv2:maximum \([^ \t;]*\).*/\1/p' <<<"$bloc")
    valeurs=$(sed -n 's/.*rdf:value \([^ ;]*\) ;.*/\1/p' <<<"$bloc" | tr '\n' ' ')
    [ "$valeurs" = "$(seq -s ' ' "$minimum" "$maximum") " ] \
        || { echo "parameter $p: scale point values '$valeurs', expected $minimum to $maximum"; exit 1; }
done
[ "$enumeres" -eq 3 ] || { echo "expected three enumerated parameters (bypass, famille, cible), found $enumeres"; exit 1; }
# The step that writes them leaves a file it has already written as it is.
if [ -n "$echelle" ]; then
    ttlBundle=$(ls "$dossier"/*/dsp.ttl)
    cp "$ttlBundle" "$dossier/avant.ttl"
    cmake -DTTL="$ttlBundle" -P "$echelle"
    cmp "$dossier/avant.ttl" "$ttlBundle" || { echo "a second pass of $echelle changed dsp.ttl"; exit 1; }
fi
echo "LV2 bundle OK"
