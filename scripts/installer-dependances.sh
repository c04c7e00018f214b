#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
# Idempotent: prints nothing and touches nothing when all packages are present.
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

paquets=(
  # build
  g++ cmake ninja-build pkg-config ccache
  libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libxrender-dev libjpeg-dev libpng-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev
  juce-modules-source
  # tests and tools
  libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev
  lilv-utils sox xvfb x11-utils imagemagick fonts-dejavu-core
  # the LV2 bundle hosted through lilv and checked against the LV2 schemas
  liblilv-dev lv2-dev sordi
  clang libclang-rt-14-dev clang-format-14
  # the engine built for 64-bit ARM and tested under qemu (scripts/arm64-moteur.sh);
  # GoogleTest is built there from Debian's sources
  g++-aarch64-linux-gnu qemu-user googletest libebur128-dev:arm64
  # the engine built for 64-bit Windows and tested under Wine (scripts/windows-moteur.sh):
  # MinGW-w64 with POSIX threads, 64-bit Wine alone (our programs are 64-bit; without 32-bit
  # Wine, creating a prefix only says it cannot start 32-bit programs); libebur128 is built
  # there from Debian's source package, which dpkg-dev unpacks
  g++-mingw-w64-x86-64-posix wine64
  # pluginval, built from its sources for the battery (scripts/pluginval.sh): its LADSPA hosting
  ladspa-sdk
  # the Debian package and its checks (scripts/paquet.sh, tests/paquet)
  dpkg-dev lintian desktop-file-utils man-db groff-base devscripts
  # benchmarks against peers
  lsp-plugins-lv2 hyperfine
)

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The :arm64 packages are libraries of the ARM build's target, beside the build machine's own.
$sudo dpkg --add-architecture arm64
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
