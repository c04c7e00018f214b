#!/usr/bin/env bash
# Checks that every tracked C++ source follows the repository's .clang-format; lists the
# deviations and fails if there is one. To fix them:
#     git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

# The formatting of a given source differs between clang-format releases: one release, pinned.
formateur="${CLANG_FORMAT:-clang-format-14}"
command -v "$formateur" >/dev/null || { echo "verifier-format: $formateur not found (apt-get install clang-format-14)" >&2; exit 1; }

mapfile -t fichiers < <(git ls-files '*.cpp' '*.h')
if ! "$formateur" --style=file --dry-run --Werror "${fichiers[@]}"; then
    echo "verifier-format: these files do not follow .clang-format (fix: git ls-files '*.cpp' '*.h' | xargs $formateur -i)" >&2
    exit 1
fi
echo "verifier-format: ${#fichiers[@]} files follow .clang-format"
