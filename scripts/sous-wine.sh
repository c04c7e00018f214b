#!/usr/bin/env bash
# sous-wine.sh <préfixe> <programme.exe> [arguments…]
# Runs a Windows program under 64-bit Wine in the prefix <préfixe>, quietly and with no display:
# the emulator of the Windows cross build (cmake/ChaineMingw64.cmake), for ctest and for
# gtest_discover_tests. The first run creates the prefix; the programs started at once by a
# parallel build or ctest wait for it rather than each starting their own.
set -euo pipefail
# Wine takes only an absolute prefix.
prefixe="$(realpath -m "$1")"; shift

# No display: nothing Wine starts may open a window or wait for one. No Mono or Gecko either:
# Wine would offer to download them as it creates the prefix, and our programs use neither.
# No debugger: on a crash Wine starts winedbg, whose report then leaves the program's exit
# status 0, a crashed test passing; without it the program ends with the exception's code (its
# low byte: 5 for an access violation), as on Windows.
export WINEPREFIX="$prefixe" WINEARCH=win64 WINEDEBUG=-all DISPLAY= \
    WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Wine writes the prefix's registry only as its server ends: the prefix is ready once this mark
# exists, which wineboot's success leaves.
pret="$prefixe/.nuvel-pret"
if [ ! -f "$pret" ]; then
    mkdir -p "$(dirname "$prefixe")"
    (
        flock 9
        if [ ! -f "$pret" ]; then
            # Without 32-bit Wine, wineboot says it cannot start the 32-bit rundll32.exe of the
            # prefix's syswow64 folder: nothing our 64-bit programs need. What it says goes to
            # <préfixe>.journal, shown if it fails.
            if ! "$wine" wineboot --init >"$prefixe.journal" 2>&1; then
                echo "sous-wine: wineboot could not create the prefix $prefixe:" >&2
                cat "$prefixe.journal" >&2
                exit 1
            fi
            touch "$pret"
        fi
    ) 9>"$prefixe.verrou"
fi
exec "$wine" "$@"
