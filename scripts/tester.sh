#!/usr/bin/env bash
# The test command: installs what is missing, builds Release and runs every test (engine,
# processor, editor, the hosted VST3 and LV2, the validation battery, lv2ls/lv2info, nuvel and
# its installation). One line per step and the ctest summary; everything else goes to
# build/journaux/tester.log, and a failing step prints its own output (the failing tests'
# output, for the tests) before the log's path. The exit status says whether everything passed.
#
# scripts/batterie.sh runs this and then the sanitizer and fuzzing stages.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

journal tester
faire "Installation des dépendances" bash scripts/installer-dependances.sh
faire "Format des sources" bash scripts/verifier-format.sh

# Our own sources build without a warning: here a warning is an error. The benchmarks are
# built too (not run), so that none of them can break unnoticed; as nothing is timed here, the
# test host is compiled lightly optimised (cmake/JuceHote.cmake).
faire "Configuration (Release, avertissements en erreurs)" configurer build/release -DNUVEL_WERROR=ON -DNUVEL_BENCH=ON \
    -DNUVEL_HOTE_LEGER=ON
construire "Construction" build/release -j"$coeurs"
faire "Tests" sans_restes ctest --test-dir build/release --output-on-failure -j"$tests_paralleles" --timeout 900
grep -E '^[0-9]+% tests passed' "$journal" | tail -n 1 || true
