#!/usr/bin/env bash
# Builds Release and writes the Debian package build/paquet/nuvel_<version>_<arch>.deb with
# CPack (cmake/Paquet.cmake): the LV2 and VST3 plug-ins, nuvel, the Standalone as
# nuvel-autonome, manual pages, menu entry. Then shows what lintian says of it.
#   sudo apt install ./build/paquet/nuvel_<version>_<arch>.deb     installs it
#   sudo apt remove nuvel                                          removes it
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

configurer build/release
cmake --build build/release -j"$coeurs" --target Nuvel_VST3 Nuvel_LV2 Nuvel_Standalone nuvel nuvel_paquet_fichiers
# cpack builds nothing itself: it packs what was just built.
mkdir -p build/paquet
if ! cpack --config build/release/CPackConfig.cmake -B build/paquet >build/paquet/cpack.txt 2>&1; then
    cat build/paquet/cpack.txt
    exit 1
fi
rm -rf build/paquet/_CPack_Packages
deb="$(ls -t build/paquet/nuvel_*.deb | head -1)"
echo
if ! lintian --fail-on error "$deb" >build/paquet/lintian.txt 2>&1; then
    cat build/paquet/lintian.txt
    echo "lintian signale des erreurs dans $deb" >&2
    exit 1
fi
grep -v '^running with root' build/paquet/lintian.txt || true
echo "Paquet : $deb"
