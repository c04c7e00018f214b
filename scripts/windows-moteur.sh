#!/usr/bin/env bash
# The engine on 64-bit Windows: builds matcheq/ and its engine tests for x86-64 Windows with
# Debian's MinGW-w64 cross compiler (POSIX threads), GoogleTest built from Debian's sources and
# libebur128 from Debian's source package with the same compiler, in build/windows, and runs
# them under Wine (scripts/sous-wine.sh, a Wine prefix in build/windows/wine). The JUCE parts
# are not built, nor the real-time tests (tests_tempsreel: tests/CMakeLists.txt says why). The
# kernel the engine picks is printed before the tests. The ctest summary is the last thing
# printed; the exit status says whether every test passed.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

construction="$racine/build/windows"
chaine="$racine/cmake/ChaineMingw64.cmake"
ebur128="$construction/ebur128"

# Debian builds libebur128 for Linux only: its source package, the very version the Linux
# build links, is fetched from the Debian archive (signed source index, checked sums) through
# an apt state of this folder's own, leaving the system's sources untouched, and built as a
# static library with the cross compiler. Done once per build folder.
construire_ebur128() {
    [ -f "$ebur128/installe/lib/libebur128.a" ] && return 0
    local version code apt
    version=$(dpkg-query -W -f='${source:Version}' "libebur128-dev:$(dpkg --print-architecture)")
    code=$(. /etc/os-release && echo "$VERSION_CODENAME")
    rm -rf "$ebur128"
    mkdir -p "$ebur128/apt/sources" "$ebur128/apt/lists/partial" "$ebur128/apt/cache/archives/partial"
    cat >"$ebur128/apt/sources/debian.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $code
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt=(-qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$ebur128/apt/sources"
         -o Dir::State::Lists="$ebur128/apt/lists" -o Dir::Cache="$ebur128/apt/cache"
         -o APT::Sandbox::User="$(id -un)")
    apt-get "${apt[@]}" update
    (cd "$ebur128" && apt-get "${apt[@]}" source "libebur128=$version" >/dev/null)
    cmake -S "$ebur128"/libebur128-*/ -B "$ebur128/construction" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$chaine" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$ebur128/installe" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$ebur128/construction" -j"$coeurs" >/dev/null
    cmake --install "$ebur128/construction" >/dev/null
}

printf '\n==== Windows build (%s)\n' "$(date +%T)"
construire_ebur128
configurer "$construction" -DCMAKE_TOOLCHAIN_FILE="$chaine" -DCMAKE_PREFIX_PATH="$ebur128/installe" \
    -DNUVEL_PLUGIN=OFF -DNUVEL_OUTILS=OFF -DNUVEL_WERROR=ON
cmake --build "$construction" -j"$coeurs" --target tests_matcheq

printf '\n==== Windows tests under Wine (%s)\n' "$(date +%T)"
# The kernel the run-time dispatch picks under Windows, which the test checks against the
# processor.
scripts/sous-wine.sh "$construction/wine" "$construction/tests/tests_matcheq.exe" \
    --gtest_filter=Noyaux.LeChoixSuitLeProcesseur | grep -a "Bell kernel chosen" | tr -d '\r' || true
code=0
ctest --test-dir "$construction" --output-on-failure -j"$coeurs" --timeout 900 || code=$?
# Nothing of Wine outlives the stage: its server ends a few seconds after its last program.
WINEPREFIX="$construction/wine" "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w || true
exit "$code"
