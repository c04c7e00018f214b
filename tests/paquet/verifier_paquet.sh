#!/usr/bin/env bash
# Builds the Debian package from a finished build (cpack builds nothing) and checks it: its
# fields, its exact file list and permissions, stripped binaries, lintian without error; then,
# unpacked into a temporary root only, that lilv finds the LV2, that the test host loads the
# unpacked VST3, LV2 and CLAP and processes audio, and that the unpacked nuvel answers and corrects.
#   verifier_paquet.sh BUILD_DIR VERSION LV2_URI TESTS_HOTE VERIFIER_LV2 [systeme|embarquees]
# The last argument says where the binaries' PNG and JPEG decoders come from: the system's
# libraries (Debian's JUCE, what the package is made with) or JUCE's own copies compiled in
# (an upstream JUCE tree), which lintian then rightly reports as embedded libraries; only
# that report is set aside, and only for such a build.
set -euo pipefail
construction="$1"
version="$2"
uri="$3"
tests_hote="$4"
verifier_lv2="$5"
images="${6:-systeme}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
echec() { echo "ÉCHEC : $*" >&2; exit 1; }

cpack --config "$construction/CPackConfig.cmake" -B "$tmp/sortie" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log"; echec "cpack"; }
arch="$(dpkg --print-architecture)"
deb="$tmp/sortie/nuvel_${version}_${arch}.deb"
[ -f "$deb" ] || { ls -l "$tmp/sortie"; echec "pas de nuvel_${version}_${arch}.deb"; }

# Fields. Depends comes from dpkg-shlibdeps: versioned, and naming what the binaries link.
champ() { dpkg-deb -f "$deb" "$1"; }
[ "$(champ Package)" = nuvel ] || echec "Package : $(champ Package)"
[ "$(champ Version)" = "$version" ] || echec "Version : $(champ Version), le projet est $version"
[ "$(champ Architecture)" = "$arch" ] || echec "Architecture : $(champ Architecture)"
[ "$(champ Section)" = sound ] || echec "Section : $(champ Section)"
depends="$(champ Depends)"
echo "Depends: $depends"
for bib in libc6 libstdc++6 libebur128-1 libfreetype6 libasound2; do
    grep -qF ", $bib (>= " <<<", $depends" || echec "Depends sans $bib versionnée : $depends"
done

# The file list, exactly, with owners and permissions: programs 0755, everything else 0644
# (the plug-ins' shared objects are loaded, not run), directories 0755, all root's. The
# bundles hold what the build put in them (JUCE 8 adds a VST3 moduleinfo.json), at least the
# files every host needs.
attendu="$tmp/attendu"
{
    cat <<LISTE
-rwxr-xr-x ./usr/bin/nuvel
-rwxr-xr-x ./usr/bin/nuvel-autonome
-rw-r--r-- ./usr/lib/clap/Nuvel.clap
-rw-r--r-- ./usr/share/applications/nuvel-autonome.desktop
-rw-r--r-- ./usr/share/doc/nuvel/changelog.gz
-rw-r--r-- ./usr/share/doc/nuvel/copyright
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/nuvel-autonome.svg
-rw-r--r-- ./usr/share/lintian/overrides/nuvel
-rw-r--r-- ./usr/share/man/man1/nuvel-autonome.1.gz
-rw-r--r-- ./usr/share/man/man1/nuvel.1.gz
LISTE
    for format in LV2/Nuvel.lv2 VST3/Nuvel.vst3; do
        dossier="${format%%/*}"
        (cd "$construction/Nuvel_artefacts/Release/$dossier" && find "${format#*/}" -type f) \
            | sed "s|^|-rw-r--r-- ./usr/lib/${dossier,,}/|"
    done
} | sort -k2 >"$attendu"
for f in lv2/Nuvel.lv2/libNuvel.so lv2/Nuvel.lv2/manifest.ttl lv2/Nuvel.lv2/dsp.ttl \
         "vst3/Nuvel.vst3/Contents/$(uname -m)-linux/Nuvel.so"; do
    grep -qxF -- "-rw-r--r-- ./usr/lib/$f" "$attendu" || echec "la construction n'a pas $f"
done
contenu="$(dpkg-deb -c "$deb")"
diff -u "$attendu" <(awk '$1 !~ /^d/ { print $1, $6 }' <<<"$contenu" | sort -k2) \
    || echec "liste des fichiers"
awk '{ print $2 }' <<<"$contenu" | grep -vxq 'root/root' && echec "un fichier n'est pas à root/root"
awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' <<<"$contenu" \
    || echec "dossier dont les droits ne sont pas 0755"

# lintian: no error. Its warnings and notes are printed for the log.
options_lintian=(--fail-on error)
if [ "$images" = embarquees ]; then
    echo "images décodées par les copies de libpng et libjpeg de JUCE : embedded-library mis de côté"
    options_lintian+=(--suppress-tags embedded-library)
fi
lintian "${options_lintian[@]}" --info "$deb" 2>&1 | grep -v '^running with root' || true
lintian "${options_lintian[@]}" "$deb" >/dev/null 2>&1 || echec "lintian signale une erreur"

racine="$tmp/racine"
dpkg-deb -x "$deb" "$racine"

# Stripped: no symbol table left in any ELF file.
while IFS= read -r -d '' f; do
    [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    readelf -S "$f" | grep -q '\.symtab' && echec "non strippé : ${f#"$racine"}"
done < <(find "$racine" -type f -print0)

# Hardened as Debian hardens its own packages: stack protector, fortified C library calls, full
# RELRO with immediate binding, position-independent programs (hardening-check, devscripts).
# Control-flow protection is not part of Debian 12's hardening (its toolchain's start files lack
# it, so no binary built here shows it, even compiled with -fcf-protection): not required.
for f in usr/bin/nuvel usr/bin/nuvel-autonome usr/lib/lv2/Nuvel.lv2/libNuvel.so \
         "usr/lib/vst3/Nuvel.vst3/Contents/$(uname -m)-linux/Nuvel.so" usr/lib/clap/Nuvel.clap; do
    hardening-check --nocfprotection "$racine/$f" || echec "durcissement de /$f"
done

# The version reaches the LV2 metadata (LV2 carries minor and micro only), nuvel, the
# Debian changelog and the manual pages; the VST3's is checked by the host test below.
IFS=. read -r _ mineure micro <<<"$version"
grep -q "lv2:minorVersion $mineure ;" "$racine/usr/lib/lv2/Nuvel.lv2/dsp.ttl" || echec "lv2:minorVersion"
grep -q "lv2:microVersion $micro ;" "$racine/usr/lib/lv2/Nuvel.lv2/dsp.ttl" || echec "lv2:microVersion"
[ "$("$racine/usr/bin/nuvel" --version)" = "nuvel $version" ] || echec "nuvel --version : $("$racine/usr/bin/nuvel" --version)"
zcat "$racine/usr/share/doc/nuvel/changelog.gz" | head -1 | grep -qF "nuvel ($version)" || echec "changelog.gz"
for page in nuvel nuvel-autonome; do
    zcat "$racine/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"Nuvel $version\"" || echec "$page.1 sans la version"
done

# Manual pages, menu entry, icon.
for page in nuvel nuvel-autonome; do
    avert="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$racine/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
    [ -z "$avert" ] || echec "man $page : $avert"
done
bureau="$racine/usr/share/applications/nuvel-autonome.desktop"
desktop-file-validate "$bureau" || echec "desktop-file-validate"
[ -x "$racine/usr/bin/$(sed -n 's/^Exec=//p' "$bureau")" ] || echec "Exec= ne désigne pas un programme du paquet"
[ -f "$racine/usr/share/icons/hicolor/scalable/apps/$(sed -n 's/^Icon=//p' "$bureau").svg" ] || echec "Icon= sans icône"

# lilv finds the unpacked LV2, with its parameters (LV2_PATH on the unpacked folder only).
bash "$verifier_lv2" "$racine/usr/lib/lv2/Nuvel.lv2" "$uri" >"$tmp/lv2.log" 2>&1 || { cat "$tmp/lv2.log"; echec "LV2"; }
LV2_PATH="$racine/usr/lib/lv2" lv2ls | grep -qxF "$uri" || echec "lv2ls ne trouve pas $uri dans le paquet"

# The test host loads the unpacked bundles: identity, IDs kept in projects (LV2 URI, VST3
# class ID), parameters, audio through, VST3 version. First, that it does take them from
# the environment: a bundle that is not there must fail.
if NUVEL_HOTE_VST3="$tmp/absent.vst3" "$tests_hote" --gtest_filter='Hote/Formats.IdentiteEtReponsesFixes/VST3' >/dev/null 2>&1; then
    echec "l'hôte de test n'a pas pris le VST3 désigné par NUVEL_HOTE_VST3"
fi
NUVEL_HOTE_VST3="$racine/usr/lib/vst3/Nuvel.vst3" NUVEL_HOTE_LV2="$racine/usr/lib/lv2/Nuvel.lv2" \
    "$tests_hote" --gtest_filter='Hote/Formats.*' --gtest_brief=1 || echec "hôte de test sur les plug-ins du paquet"
# Our CLAP host on the unpacked Nuvel.clap: descriptor, ports, parameters, the reference states.
if NUVEL_HOTE_CLAP="$tmp/absent.clap" "$tests_hote" --gtest_filter='Clap.DescripteurPortsEtParametres' >/dev/null 2>&1; then
    echec "l'hôte de test n'a pas pris le CLAP désigné par NUVEL_HOTE_CLAP"
fi
NUVEL_HOTE_CLAP="$racine/usr/lib/clap/Nuvel.clap" "$tests_hote" \
    --gtest_filter='Clap.DescripteurPortsEtParametres:Clap.EtatsDeReferenceEtEtatsAbimes' --gtest_brief=1 \
    || echec "hôte CLAP sur le Nuvel.clap du paquet"

# One short correction by the unpacked nuvel: 6 s of brown noise (replayed to fill the listen).
sox -q -n -r 48000 -c 2 -b 24 "$tmp/bruit.wav" synth 6 brownnoise gain -12
"$racine/usr/bin/nuvel" "$tmp/bruit.wav" -o "$tmp/corrige.wav" --amount 100 --rapport "$tmp/rapport.json" \
    || echec "correction par le nuvel du paquet"
[ "$(soxi -s "$tmp/corrige.wav")" = "$(soxi -s "$tmp/bruit.wav")" ] || echec "la sortie n'a pas la durée de l'entrée"
grep -q '"famille"' "$tmp/rapport.json" || echec "rapport sans famille"
cmp -s "$tmp/bruit.wav" "$tmp/corrige.wav" && echec "la sortie est identique à l'entrée : rien corrigé"
echo "paquet OK : $(basename "$deb")"
