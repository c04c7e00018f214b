#!/usr/bin/env bash
# The engine on 64-bit ARM: builds matcheq/ and its tests (engine, real-time control) for
# aarch64 with Debian's cross compiler, GoogleTest built from Debian's sources with the same
# compiler, in build/arm64, and runs them under qemu's user-mode emulator. The JUCE parts are not
# built. The ctest summary is the last thing printed; the exit status says whether every test
# passed.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

bash scripts/installer-dependances.sh

printf '\n==== ARM64 build (%s)\n' "$(date +%T)"
configurer build/arm64 -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/ChaineAarch64.cmake" \
    -DNUVEL_PLUGIN=OFF -DNUVEL_WERROR=ON
cmake --build build/arm64 -j"$coeurs" --target tests_matcheq tests_tempsreel

printf '\n==== ARM64 tests under qemu (%s)\n' "$(date +%T)"
ctest --test-dir build/arm64 --output-on-failure -j"$coeurs" --timeout 900
