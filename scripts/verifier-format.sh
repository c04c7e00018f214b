#!/usr/bin/env bash
# Checks that every tracked C++ source follows the repository's .clang-format; lists the
# deviations and fails if there is one. To fix them:
#     git ls-files '*.cpp' '*.h' | xargs clang-format -i
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh"

formateur="${CLANG_FORMAT:-clang-format}"
command -v "$formateur" >/dev/null || { echo "verifier-format: $formateur not found (apt-get install clang-format)" >&2; exit 1; }

mapfile -t fichiers < <(git ls-files '*.cpp' '*.h')
if ! "$formateur" --style=file --dry-run --Werror "${fichiers[@]}"; then
    echo "verifier-format: these files do not follow .clang-format (fix: git ls-files '*.cpp' '*.h' | xargs $formateur -i)" >&2
    exit 1
fi
echo "verifier-format: ${#fichiers[@]} files follow .clang-format"
