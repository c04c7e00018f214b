#!/usr/bin/env bash
# verifier-portabilite.sh [dossier]: checks that the C++ sources of a folder (matcheq/ by
# default, the engine) use no construct that only GCC and clang know: the engine must build
# with MSVC and clang-cl too. Lists each offending line and fails if there is one.
#
# Looked for: attributes and built-ins (__attribute__, __builtin_…), GCC's and clang's pragmas,
# inline assembly, typeof, __int128, __restrict__, __extension__, local labels, vector_size,
# case ranges and __PRETTY_FUNCTION__. Intrinsics that every compiler provides
# (immintrin.h, arm_neon.h, intrin.h, cpuid.h on the compilers that have it) are not constructs:
# they pass.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dossier="${1:-$racine/matcheq}"
[ -d "$dossier" ] || { echo "verifier-portabilite: $dossier is not a folder" >&2; exit 2; }

motifs=(
    '__attribute__'
    '__builtin_'
    '^[[:space:]]*#[[:space:]]*pragma[[:space:]]+(GCC|clang)\b'
    '\b__asm(__)?\b'
    '\basm[[:space:]]*(\(|volatile|goto)'
    '\b__typeof(__)?\b'
    '\btypeof[[:space:]]*\('
    '\b__int128'
    '\b__restrict__\b'
    '\b__extension__\b'
    '\b__label__\b'
    '\bvector_size\b'
    '\bcase[^:]*[^.]\.\.\.[^.]'
    '\b__PRETTY_FUNCTION__\b'
)
motif=$(IFS='|'; echo "${motifs[*]}")

mapfile -t fichiers < <(find "$dossier" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inl' \) | sort)
[ ${#fichiers[@]} -gt 0 ] || { echo "verifier-portabilite: no C++ source in $dossier" >&2; exit 2; }

if trouves=$(grep -n -H -E "$motif" "${fichiers[@]}"); then
    echo "verifier-portabilite: constructs that only GCC and clang know, in $dossier:" >&2
    echo "$trouves" >&2
    exit 1
fi
echo "verifier-portabilite: ${#fichiers[@]} sources of $dossier use no GCC-only construct"
