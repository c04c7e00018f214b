#!/usr/bin/env bash
# `cmake --install` puts the bundles where Linux hosts look: the user's folders for the prefix
# ~/.local (the default), the system's for any other prefix. Installs into a scratch DESTDIR.
#   installation.sh BUILD_DIR LV2_URI
set -euo pipefail
construction="$1"
uri="$2"
HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
export HOME
dest="$(mktemp -d)"
trap 'rm -rf "$dest"' EXIT

verifier() {
    for f in "$@"; do
        [ -e "$f" ] || { echo "absent après installation : $f" >&2; exit 1; }
    done
}

DESTDIR="$dest/u" cmake --install "$construction" --prefix "$HOME/.local" >/dev/null
u="$dest/u$HOME"
verifier "$u/.vst3/Nuvel.vst3/Contents" "$u/.lv2/Nuvel.lv2/manifest.ttl" "$u/.clap/Nuvel.clap" "$u/.local/bin/Nuvel" "$u/.local/bin/nuvel"
[ -n "$(find "$u/.vst3/Nuvel.vst3/Contents" -name Nuvel.so)" ] || { echo "Nuvel.so absent du VST3" >&2; exit 1; }
[ ! -e "$u/.local/lib" ] || { echo "rien ne doit aller dans ~/.local/lib" >&2; exit 1; }
LV2_PATH="$u/.lv2" lv2ls | grep -qxF "$uri" || { echo "lv2ls ne trouve pas $uri" >&2; exit 1; }

DESTDIR="$dest/s" cmake --install "$construction" --prefix /usr/local >/dev/null
s="$dest/s/usr/local"
verifier "$s/lib/vst3/Nuvel.vst3/Contents" "$s/lib/lv2/Nuvel.lv2/manifest.ttl" "$s/lib/clap/Nuvel.clap" "$s/bin/Nuvel" "$s/bin/nuvel"
[ ! -e "$dest/s$HOME" ] || { echo "une installation système ne touche pas $HOME" >&2; exit 1; }
"$s/bin/nuvel" --version
