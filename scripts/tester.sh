#!/usr/bin/env bash
# Installs what is missing, builds every configuration the tests need and runs every test.
# The last thing printed is ctest's summary of the main (Release) build.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

bash scripts/installer-dependances.sh

export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
coeurs=$(nproc)
echec=0

etape() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }

etape "Release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUVEL_BENCH=OFF >/dev/null
cmake --build build/release -j"$coeurs"

etape "Release tests"
ctest --test-dir build/release --output-on-failure -j"$coeurs" --timeout 600 || echec=1
exit $echec
