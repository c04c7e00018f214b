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
# How many tests ctest runs at once. Many of them spend most of their time waiting (for a
# plug-in's worker, a host's message loop, sound paced at real time): twice as many tests as
# cores keep the cores busy.
tests_paralleles=$((2 * coeurs))

# configurer <dossier> [options de cmake…]: configures a Release build of the repository in
# <dossier>, quietly.
configurer() {
    local dossier="$1"; shift
    cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# sans_restes <commande…>: runs the command in a process group of its own, then ends whatever
# it left running there, and says so. A test host under a sanitizer can leave a child spinning
# for ever: JUCE starts a helper process as its desktop opens, and the forked child, before it
# becomes the helper, waits on a lock of the sanitizer's that no thread of it holds any more.
# Nothing a stage's tests started may outlive them and slow the stages after them.
sans_restes() {
    local code=0 groupe restes
    set -m
    "$@" &
    groupe=$!
    set +m
    trap 'kill -TERM -- "-$groupe" 2>/dev/null' INT TERM
    wait "$groupe" || code=$?
    trap - INT TERM
    restes=$(pgrep -c -g "$groupe" || true)
    if [ "$restes" -gt 0 ]; then
        echo "$restes processus laissés en marche par « $* », arrêtés" >&2
        kill -KILL -- "-$groupe" 2>/dev/null || true
    fi
    return "$code"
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

# commencer <texte>: opens a step: notes where its output starts in the log and prints "<texte>… ".
commencer() {
    etape_texte="$1"
    etape_debut=$SECONDS
    etape_ligne=$(($(wc -l <"$journal") + 1))
    printf '==== %s (%s)\n' "$etape_texte" "$(date +%T)" >>"$journal"
    printf '%s… ' "$etape_texte"
}

# faire <texte> <commande…>: runs one step with its output in the log, and prints "<texte>… ok".
# On failure, prints that step's output (its last 300 lines) and the log's path, and exits
# with the command's status.
faire() {
    commencer "$1"; shift
    local code=0
    "$@" >>"$journal" 2>&1 || code=$?
    conclure "$code"
}

# construire <texte> <arguments de cmake --build…>: a build step, which also shows ninja's
# progress (N/M) as it goes on a terminal, and the last one reached in its line.
construire() {
    commencer "$1"; shift
    local code=0 progression
    progression=$(mktemp)
    cmake --build "$@" 2>&1 | tee -a "$journal" | suivre_progression "$progression" || code=$?
    printf '%s' "$(cat "$progression")"
    rm -f "$progression"
    conclure "$code"
}

# Reads ninja's output; on a terminal rewrites the step's line with "N/M"; leaves the last
# "N/M " seen in the file $1.
suivre_progression() {
    local l etat=""
    while IFS= read -r l; do
        if [[ "$l" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            etat="${BASH_REMATCH[1]}/${BASH_REMATCH[2]} "
            [ -t 1 ] && printf '\r%s… %s' "$etape_texte" "$etat"
        fi
    done
    [ -t 1 ] && printf '\r%s… ' "$etape_texte"
    printf '%s' "$etat" >"$1"
}

# conclure <code>: the end of a step: "ok (N s)", or the step's output, the log's path and an exit.
conclure() {
    local code="$1"
    if [ "$code" -eq 0 ]; then
        printf 'ok (%d s)\n' $((SECONDS - etape_debut))
        return 0
    fi
    printf 'ÉCHEC (code %d)\n\n' "$code"
    tail -n +"$etape_ligne" "$journal" | tail -n 300
    printf '\n« %s » a échoué ; journal complet : %s\n' "$etape_texte" "$journal" >&2
    exit "$code"
}
