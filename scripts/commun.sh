# The opening every script of the repository shares, sourced first thing:
#     source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1
# Strict mode, the repository's root as working directory ($racine; the caller's directory stays
# in $appel, for relative paths given on the command line), the compiler cache set up so that
# any checkout of the repository shares it, and the number of cores ($coeurs).
set -euo pipefail
appel="$PWD"
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# JUCE's core module embeds its compilation date: without this, the compiler cache would never
# keep it and every build would compile it again.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
coeurs=$(nproc)

# configurer <dossier> [options de cmake…]: configures a Release build of the repository in
# <dossier>, quietly.
configurer() {
    local dossier="$1"; shift
    cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# The README's commands speak one short line per step and the result; what the tools print goes
# to a log file, shown (its end, generously) only when a step fails.
#
# journal <nom>: starts the log build/journaux/<nom>.log and says where it is.
journal() {
    journal="$racine/build/journaux/$1.log"
    mkdir -p "$(dirname "$journal")"
    : >"$journal"
    echo "Journal complet : ${journal#"$racine"/}"
}

# faire <texte> <commande…>: runs one step with its output in the log, and prints "<texte>… ok".
# On failure, prints that step's output (its last 300 lines) and the log's path, and exits
# with the command's status.
faire() {
    local texte="$1"; shift
    local debut=$SECONDS ligne
    ligne=$(($(wc -l <"$journal") + 1))
    printf '==== %s (%s)\n' "$texte" "$(date +%T)" >>"$journal"
    printf '%s… ' "$texte"
    local code=0
    "$@" >>"$journal" 2>&1 || code=$?
    conclure "$texte" "$code" "$ligne" "$debut"
}

# construire <texte> <arguments de cmake --build…>: a build step, which also shows ninja's
# progress (N/M) as it goes on a terminal, and the last one reached in its line.
construire() {
    local texte="$1"; shift
    local debut=$SECONDS ligne
    ligne=$(($(wc -l <"$journal") + 1))
    printf '==== %s (%s)\n' "$texte" "$(date +%T)" >>"$journal"
    printf '%s… ' "$texte"
    local code=0 progression
    progression=$(mktemp)
    cmake --build "$@" 2>&1 | tee -a "$journal" | suivre_progression "$texte" "$progression" || code=$?
    printf '%s' "$(cat "$progression")"
    rm -f "$progression"
    conclure "$texte" "$code" "$ligne" "$debut"
}

# Reads ninja's output; on a terminal rewrites the step's line with "N/M"; leaves the last
# "N/M " seen in the file $2.
suivre_progression() {
    local texte="$1" fichier="$2" l etat=""
    while IFS= read -r l; do
        if [[ "$l" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            etat="${BASH_REMATCH[1]}/${BASH_REMATCH[2]} "
            [ -t 1 ] && printf '\r%s… %s' "$texte" "$etat"
        fi
    done
    [ -t 1 ] && printf '\r%s… ' "$texte"
    printf '%s' "$etat" >"$fichier"
}

# The end of a step: "ok (N s)", or the step's output, the log's path and an exit.
conclure() {
    local texte="$1" code="$2" ligne="$3" debut="$4"
    if [ "$code" -eq 0 ]; then
        printf 'ok (%d s)\n' $((SECONDS - debut))
        return 0
    fi
    printf 'ÉCHEC (code %d)\n\n' "$code"
    tail -n +"$ligne" "$journal" | tail -n 300
    printf '\n« %s » a échoué ; journal complet : %s\n' "$texte" "$journal" >&2
    exit "$code"
}
