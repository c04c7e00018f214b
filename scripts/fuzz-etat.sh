#!/usr/bin/env bash
# Builds the saved-state fuzzer (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in its own build directory and runs it for a bounded time, from a corpus seeded with valid
# states and mutations of them.
#
#   bash scripts/fuzz-etat.sh [seconds, default 60]
#
# Environment: NUVEL_FUZZ_BUILD (build directory, default build/fuzz). The corpus grows in
# <build>/corpus-etat and is kept between runs; a failing input is written to <build>/ and
# makes the script exit non-zero.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1
duree="${1:-60}"
construction="${NUVEL_FUZZ_BUILD:-$racine/build/fuzz}"
case "$construction" in /*) ;; *) construction="$appel/$construction" ;; esac

configurer "$construction" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNUVEL_FUZZ=ON -DNUVEL_TESTS=OFF
cmake --build "$construction" --target fuzz_etat -j"$coeurs"

graines="$construction/graines-etat"
corpus="$construction/corpus-etat"
rm -rf "$graines"
python3 "$racine/tests/fuzz/graines.py" "$graines"
mkdir -p "$corpus"

journal="$construction/fuzz-etat.log"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$racine/tests/fuzz/ubsan.supp"
statut=0
"$construction/tests/fuzz/fuzz_etat" "$corpus" "$graines" \
    -dict="$racine/tests/fuzz/etat.dict" \
    -max_total_time="$duree" -timeout=10 -rss_limit_mb=3072 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$construction/" >"$journal" 2>&1 || statut=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -1)
couverture=$(grep -o 'cov: [0-9]*' "$journal" | tail -1 | cut -d' ' -f2 || true)
if [ "$statut" -ne 0 ]; then
    tail -60 "$journal"
    echo "fuzz_etat: FAILED after ${executions:-?} executions (log: $journal)"
    exit "$statut"
fi
echo "fuzz_etat: ${executions:-0} executions in ${duree} s, ${couverture:-0} coverage points, corpus of $(ls "$corpus" | wc -l) inputs, no failure"
