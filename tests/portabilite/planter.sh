#!/usr/bin/env bash
# The portability check against planted sources: each GCC-only construct of the table, alone in
# an otherwise clean source, makes it fail and is named in what it prints; a source of standard
# C++ that looks like them passes.
set -uo pipefail
verifier="$1"
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
echec=0

propre='#pragma once
#include <algorithm>
// Words in comments are not checked for meaning: vector types, built-in rules, attributes.
template <typename T> T plusGrand (T a, T b, T c) { return std::max ({ a, b, c }); }
[[nodiscard]] inline int suivant (int i) noexcept { return i + 1; }
inline int rang (int c) { switch (c) { case 1: return 0; default: return 1; } }'

plantes=(
    'typedef double V __attribute__ ((vector_size (32)));'
    'inline bool avx2() { return __builtin_cpu_supports ("avx2"); }'
    '#pragma GCC unroll 32'
    '  #  pragma clang loop unroll(full)'
    'inline void barriere() { asm volatile ("" ::: "memory"); }'
    'inline void barriere() { __asm__ ("nop"); }'
    'inline int f (int x) { __typeof__ (x) y = x; return y; }'
    'inline int f (int x) { typeof (x) y = x; return y; }'
    'using Large = unsigned __int128;'
    'inline void f (double* __restrict__ p) { *p = 0; }'
    'inline int f() { return __extension__ 0; }'
    'inline int rang (int c) { switch (c) { case 1 ... 3: return 0; default: return 1; } }'
    'inline const char* nom() { return __PRETTY_FUNCTION__; }'
)

printf '%s\n' "$propre" >"$dossier/Propre.h"
if ! "$verifier" "$dossier" >/dev/null 2>&1; then
    echo "FAILED: a clean source is refused"
    "$verifier" "$dossier"
    echec=1
fi

for plante in "${plantes[@]}"; do
    printf '%s\n%s\n' "$propre" "$plante" >"$dossier/Plante.cpp"
    sortie=$("$verifier" "$dossier" 2>&1)
    code=$?
    if [ "$code" -ne 1 ] || ! grep -qF "Plante.cpp:7:" <<<"$sortie"; then
        echo "FAILED: not found (exit $code): $plante"
        echec=1
    fi
done
rm -f "$dossier/Plante.cpp"

[ "$echec" -eq 0 ] && echo "${#plantes[@]} planted constructs found, the clean source passes"
exit "$echec"
