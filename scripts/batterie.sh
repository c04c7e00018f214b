#!/usr/bin/env bash
# The full battery, what CI runs: the test command (Release, every test), then
#   1. pluginval at strictness 10 on the Release VST3 and LV2 the test command built, editors
#      included, under a virtual display (scripts/pluginval.sh);
#   2. AddressSanitizer + UndefinedBehaviorSanitizer: engine, processor, editor, real-time,
#      nuvel and host tests, our code in the VST3 and LV2 instrumented too (JUCE's modules in
#      them keep the Release build's flags, and come from the compiler cache);
#   3. ThreadSanitizer: the tests where threads meet (ctest label "concurrence");
#   4. a bounded fuzzing run of the saved-state reader (clang, libFuzzer);
#   5. the engine and its tests built for 64-bit ARM and run under qemu;
#   6. the engine and its engine tests built for 64-bit Windows (MinGW-w64) and run under Wine;
#   7. the whole build and every test again against upstream JUCE 8 (scripts/juce8.sh).
# Every stage runs even when an earlier one failed; the last lines give each stage's result and
# time, and the exit status is non-zero if any stage failed.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1
# A failing stage does not stop the others.
set +e
bilan=()
echec=0
raison=""

# Runs one stage: its name, then the command. Records its result and its wall time, and why it
# failed when a command said so in $raison; returns the command's status.
etape() {
    local nom="$1"; shift
    local debut=$SECONDS
    raison=""
    printf '\n==== %s (%s)\n' "$nom" "$(date +%T)"
    if "$@"; then
        bilan+=("$(printf '%-44s passed  %4d s' "$nom" $((SECONDS - debut)))")
    else
        bilan+=("$(printf '%-44s FAILED  %4d s%s' "$nom" $((SECONDS - debut)) "${raison:+  ($raison)}")")
        echec=1
        return 1
    fi
}

# Runs one of the repository's scripts as a stage's command. A missing script fails the stage
# and says so, rather than passing for a stage with nothing to run.
script() {
    local chemin="$1"; shift
    if [ ! -f "$chemin" ]; then
        raison="$chemin is missing"
        echo "batterie: $chemin is missing: this stage cannot run" >&2
        return 127
    fi
    bash "$chemin" "$@"
}

# What the sanitizer stages build: the programs their tests run, nothing else.
cibles_asan=(tests_matcheq tests_plugin tests_tempsreel tests_hote tests_lv2 Nuvel_VST3 Nuvel_LV2 nuvel tests_nuvel)
cibles_tsan=(tests_matcheq tests_plugin tests_tempsreel tests_hote Nuvel_VST3 Nuvel_LV2)

# The test host as the test command's build compiles it, which the compiler cache then serves.
construire_asan() {
    configurer build/asan -DNUVEL_SANITIZE=address -DNUVEL_HOTE_LEGER=ON &&
        cmake --build build/asan -j"$coeurs" --target "${cibles_asan[@]}"
}
# JUCE's LV2 host frees its XEmbed window and then handles an X event for it (inside
# juce_linux_XEmbedComponent.cpp: the test host's code, not the plug-in's); under this
# stage's allocator that crashes the host. The LV2 editor round runs in the other stages.
tester_asan() {
    sans_restes env \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$racine/tests/sanitizers/lsan.supp" \
        ctest --test-dir build/asan --output-on-failure -j"$tests_paralleles" --timeout 900 -LE "sans-sanitizer" \
            -E "BatterieEditeur.*/LV2"
}
construire_tsan() {
    configurer build/tsan -DNUVEL_SANITIZE=thread &&
        cmake --build build/tsan -j"$coeurs" --target "${cibles_tsan[@]}"
}
tester_tsan() {
    sans_restes env \
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$racine/tests/sanitizers/tsan.supp" \
        NUVEL_BATTERIE_ECHELLE=0.25 \
        ctest --test-dir build/tsan --output-on-failure -j"$tests_paralleles" --timeout 900 -L "concurrence"
}

debut=$SECONDS
etape "Test command (Release build and every test)" script scripts/tester.sh
etape "pluginval (VST3 and LV2, strictness 10)" script scripts/pluginval.sh
# A stage's tests run only on what its build just made.
etape "AddressSanitizer + UBSan build" construire_asan && etape "AddressSanitizer + UBSan tests" tester_asan
etape "ThreadSanitizer build" construire_tsan && etape "ThreadSanitizer tests" tester_tsan
etape "Saved-state fuzzing (build and 60 s)" script scripts/fuzz-etat.sh 60
etape "ARM64 engine (qemu)" script scripts/arm64-moteur.sh
etape "Windows engine (MinGW-w64, Wine)" script scripts/windows-moteur.sh
etape "JUCE 8 (Release, every test)" script scripts/juce8.sh

printf '\n==== Summary (%d s in all)\n' $((SECONDS - debut))
printf '%s\n' "${bilan[@]}"
exit $echec
