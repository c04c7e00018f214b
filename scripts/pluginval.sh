#!/usr/bin/env bash
# Validates the Release VST3 and LV2 with pluginval at strictness 10, editors included, under a
# virtual X display. pluginval is built from its source tarball (PLUGINVAL_TARBALL, else
# pluginval-1.0.3.tar.gz in ../shared/pluginval beside the checkout, else in
# /work/shared/pluginval) against Debian's JUCE, in
# build/pluginval, through the compiler cache; the plug-ins are built in build/release if they
# are not there yet.
#
# One change is made to pluginval's own sources as they are extracted: its command line takes any
# argument with a "." for a file path under the working directory, and so turns an LV2 plug-in's
# URI into a file that does not exist. An argument with "://" is left as it is. JUCE's LV2 hosting
# finds a plug-in by URI among the bundles in its search paths: the LV2 bundle is put in a
# temporary home's ~/.lv2 for the run.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

archive="${PLUGINVAL_TARBALL:-}"
if [ -z "$archive" ]; then
    for dossier in "$racine/../shared/pluginval" /work/shared/pluginval; do
        archive="$dossier/pluginval-1.0.3.tar.gz"
        [ -f "$archive" ] && break
    done
fi
dossier="$racine/build/pluginval"
sources="$dossier/sources"
programme="$dossier/construction/pluginval/pluginval_artefacts/Release/pluginval"
[ -f "$archive" ] || { echo "pluginval.sh: no pluginval tarball at $archive" >&2; exit 1; }

if [ ! -f "$sources/.extrait" ]; then
    rm -rf "$sources"
    mkdir -p "$sources"
    tar -xzf "$archive" -C "$sources" --strip-components=1
    ligne='if (fileOrID.contains ("~") || fileOrID.contains ("."))'
    grep -qF "$ligne" "$sources/Source/CommandLine.cpp" \
        || { echo "pluginval.sh: the line to change is not in Source/CommandLine.cpp" >&2; exit 1; }
    sed -i 's|if (fileOrID.contains ("~") \|\| fileOrID.contains ("."))|if (! fileOrID.contains ("://") \&\& (fileOrID.contains ("~") \|\| fileOrID.contains (".")))|' \
        "$sources/Source/CommandLine.cpp"
    grep -qF 'if (! fileOrID.contains ("://")' "$sources/Source/CommandLine.cpp" \
        || { echo "pluginval.sh: Source/CommandLine.cpp was not changed" >&2; exit 1; }
    touch "$sources/.extrait"
fi

cmake -S "$racine/tests/pluginval" -B "$dossier/construction" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPLUGINVAL_SOURCES="$sources" >/dev/null
cmake --build "$dossier/construction" -j"$coeurs" --target pluginval

if [ ! -f build/release/build.ninja ]; then
    configurer build/release
fi
cmake --build build/release -j"$coeurs" --target Nuvel_VST3 Nuvel_LV2
artefacts="$racine/build/release/Nuvel_artefacts/Release"
uri="$(grep -o 'NUVEL_LV2_URI "[^"]*"' cmake/Nuvel.cmake | cut -d'"' -f2)"

maison="$(mktemp -d)"
trap 'rm -rf "$maison"' EXIT
mkdir -p "$maison/.lv2"
ln -s "$artefacts/LV2/Nuvel.lv2" "$maison/.lv2/Nuvel.lv2"

code=0
for cible in "$artefacts/VST3/Nuvel.vst3" "$uri"; do
    echo "==== pluginval, strictness 10: $cible"
    HOME="$maison" xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$programme" --strictness-level 10 --timeout-ms 900000 --output-dir "$dossier/rapports" \
        --validate "$cible" || code=1
done
exit $code
