#!/usr/bin/env bash
# The test command: installs what is missing, builds Release and runs every test (engine,
# processor, editor, the hosted VST3 and LV2, the validation battery, lv2ls/lv2info, nuvel and
# its installation). The ctest summary is the last thing printed; the exit status says whether
# everything passed.
#
# scripts/batterie.sh runs this and then the sanitizer and fuzzing stages.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

printf '\n==== Formatting (%s)\n' "$(date +%T)"
bash scripts/verifier-format.sh

# Our own sources build without a warning: here a warning is an error. The benchmarks are
# built too (not run), so that none of them can break unnoticed.
printf '\n==== Release build (%s)\n' "$(date +%T)"
configurer build/release -DNUVEL_WERROR=ON -DNUVEL_BENCH=ON
cmake --build build/release -j"$coeurs"

printf '\n==== Release tests (%s)\n' "$(date +%T)"
ctest --test-dir build/release --output-on-failure -j"$coeurs" --timeout 900
