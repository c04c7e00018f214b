#!/usr/bin/env bash
# Installs what is missing, builds every configuration the tests need and runs every test:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer: engine, processor, editor, real-time and
#      host tests (the plug-in formats themselves instrumented);
#   2. ThreadSanitizer: the tests where threads meet (worker, audio, editor, state, track name);
#   3. a bounded fuzzing run of the saved-state reader (clang, libFuzzer);
#   4. the Release build with every test; its ctest summary is the last thing printed.
# Set NUVEL_RAPIDE=1 to run the Release stage only.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

bash scripts/installer-dependances.sh

export CCACHE_BASEDIR="$racine" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
coeurs=$(nproc)
echecs=()

etape() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }

# Sanitizer builds are optimised lightly: fast to compile, still fast enough to run.
configurer() {
    local dossier="$1"; shift
    cmake -S . -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" "$@" >/dev/null
}

cibles_sanitizer=(tests_matcheq tests_plugin tests_tempsreel tests_hote Nuvel_VST3 Nuvel_LV2)

if [ "${NUVEL_RAPIDE:-0}" != 1 ]; then
    etape "AddressSanitizer + UndefinedBehaviorSanitizer build"
    configurer build/asan -DNUVEL_SANITIZE=address
    cmake --build build/asan -j"$coeurs" --target "${cibles_sanitizer[@]}" nuvel tests_nuvel

    etape "AddressSanitizer + UndefinedBehaviorSanitizer tests"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$racine/tests/sanitizers/lsan.supp"
    # JUCE's LV2 host frees its XEmbed window and then handles an X event for it
    # (heap-use-after-free inside juce_linux_XEmbedComponent.cpp, the host's code, not the
    # plug-in's): the LV2 editor round of the battery runs in the other stages only.
    ctest --test-dir build/asan --output-on-failure -j"$coeurs" --timeout 900 -LE "sans-sanitizer" \
        -E "BatterieEditeur.*/LV2" || echecs+=("AddressSanitizer")
    unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

    etape "ThreadSanitizer build"
    configurer build/tsan -DNUVEL_SANITIZE=thread
    cmake --build build/tsan -j"$coeurs" --target "${cibles_sanitizer[@]}"

    etape "ThreadSanitizer tests"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$racine/tests/sanitizers/tsan.supp"
    ctest --test-dir build/tsan --output-on-failure -j"$coeurs" --timeout 900 -L "concurrence" \
        || echecs+=("ThreadSanitizer")
    unset TSAN_OPTIONS

    if [ -x scripts/fuzz-etat.sh ]; then
        etape "Fuzzing the saved-state reader"
        bash scripts/fuzz-etat.sh 60 || echecs+=("fuzzing")
    fi
fi

etape "Release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$coeurs"

if [ ${#echecs[@]} -gt 0 ]; then
    printf '\nFailed before the Release stage: %s\n' "${echecs[*]}"
fi

etape "Release tests"
statut=0
ctest --test-dir build/release --output-on-failure -j"$coeurs" --timeout 900 || statut=1
[ ${#echecs[@]} -eq 0 ] || statut=1
exit $statut
