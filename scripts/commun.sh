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
