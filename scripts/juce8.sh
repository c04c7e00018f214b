#!/usr/bin/env bash
# The plug-in against upstream JUCE 8.0.12 instead of Debian's 7.0.5: extracts the release's
# source archive into build/juce-8.0.12 (once, after checking its sha256), builds everything in
# build/juce8 with warnings as errors (VST3, LV2, Standalone, nuvel, the editor renders, the
# test programs) and runs every test. scripts/batterie.sh runs it as a stage.
#
#     bash scripts/juce8.sh
#
# The archive is looked for in NUVEL_JUCE_ARCHIVE, else in ../shared/juce next to the checkout,
# else in /work/shared/juce; the README.md beside it gives its sha256.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

version=8.0.12
arbre="$racine/build/juce-$version"
construction="$racine/build/juce8"

if [ ! -f "$arbre/CMakeLists.txt" ]; then
    archive="${NUVEL_JUCE_ARCHIVE:-}"
    if [ -z "$archive" ]; then
        for dossier in "$racine/../shared/juce" /work/shared/juce; do
            if [ -f "$dossier/JUCE-$version.tar.gz" ]; then
                archive="$dossier/JUCE-$version.tar.gz"
                break
            fi
        done
    fi
    [ -n "$archive" ] && [ -f "$archive" ] || { echo "juce8: no JUCE-$version.tar.gz (set NUVEL_JUCE_ARCHIVE)" >&2; exit 1; }

    lisezmoi="$(dirname "$archive")/README.md"
    attendu=$(grep -oE '\b[0-9a-f]{64}\b' "$lisezmoi" 2>/dev/null | head -n 1 || true)
    [ -n "$attendu" ] || { echo "juce8: no sha256 in $lisezmoi" >&2; exit 1; }
    echo "$attendu  $archive" | sha256sum --check --quiet ||
        { echo "juce8: $archive does not have the sha256 given in $lisezmoi" >&2; exit 1; }

    # Extracted beside its final place and renamed once complete: an interrupted extraction
    # never passes for a source tree.
    mkdir -p "$racine/build"
    provisoire=$(mktemp -d "$racine/build/juce-$version.XXXXXX")
    tar -xzf "$archive" -C "$provisoire" --strip-components=1
    rm -rf "$arbre"
    mv "$provisoire" "$arbre"
fi

printf '\n==== JUCE %s build (%s)\n' "$version" "$(date +%T)"
# Configuring builds JUCE's juceaide with a build of its own: on no more cores than ours.
export CMAKE_BUILD_PARALLEL_LEVEL="$coeurs"
configurer "$construction" -DFETCHCONTENT_SOURCE_DIR_JUCE="$arbre" -DNUVEL_WERROR=ON -DNUVEL_HOTE_LEGER=ON
cmake --build "$construction" -j"$coeurs"

printf '\n==== JUCE %s tests (%s)\n' "$version" "$(date +%T)"
sans_restes ctest --test-dir "$construction" --output-on-failure -j"$tests_paralleles" --timeout 900
