#!/usr/bin/env bash
# The test command: installs what is missing, builds Release and runs every test (engine,
# processor, editor, the hosted VST3 and LV2, the validation battery, lv2ls/lv2info, nuvel and
# its installation). The ctest summary is the last thing printed; the exit status says whether
# everything passed.
#
# scripts/batterie.sh runs this and then the sanitizer and fuzzing stages.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

bash scripts/installer-dependances.sh

export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# JUCE's core module embeds its compilation date: without this, the compiler cache would never
# keep it and every build would compile it again.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
coeurs=$(nproc)

printf '\n==== Release build (%s)\n' "$(date +%T)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$coeurs"

printf '\n==== Release tests (%s)\n' "$(date +%T)"
ctest --test-dir build/release --output-on-failure -j"$coeurs" --timeout 900
