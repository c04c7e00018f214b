#!/usr/bin/env bash
# Offline bounces of Nuvel in Ardour 7 (Debian's `ardour`), and whether they can be reproduced.
# Not part of the test command: Ardour is a large install.
#
#   bash scripts/ardour-export.sh [lv2|vst3|tous] [--reglages amount,famille|amount|famille|aucun]
#
# For each format asked (default: both), twice, on a fresh session each time: the headless Lua
# tool (`ardour7-lua`, Dummy backend, 48 kHz, 256-frame cycles) creates a session with one
# stereo track holding 45 s of pink noise with a +8 dB resonance at 1 kHz (a 32-bit float WAV
# made by sox), inserts Nuvel first on the track, sets Amount to 100 % and Famille to
# "Mix / bus complet" (or only what --reglages says), and exports the session range to a float
# WAV. Then it compares the two exports of each format, and the LV2 export with the VST3 one:
# largest absolute difference and the first time they differ. Exits 1 when two exports of the
# same format differ.
#
# Everything Ardour writes (configuration, VST3 scan cache, sessions, exports) stays under
# out/ardour/, with HOME pointing there. NUVEL_BUILD chooses the build directory (default
# build/release, where the LV2 and VST3 are built first).
source "$(dirname "${BASH_SOURCE[0]}")/commun.sh" || exit 1

formats=(lv2 vst3)
reglages="amount,famille"
while [ $# -gt 0 ]; do
    case "$1" in
        lv2 | vst3) formats=("$1") ;;
        tous) formats=(lv2 vst3) ;;
        --reglages) reglages="${2:?--reglages: amount,famille, amount, famille ou aucun}"; shift ;;
        -h | --help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Argument inconnu : $1 (voir --help)" >&2; exit 2 ;;
    esac
    shift
done

for outil in ardour7-lua sox python3; do
    command -v "$outil" >/dev/null || { echo "$outil est introuvable (apt-get install ardour sox python3)" >&2; exit 1; }
done
scanner=/usr/lib/ardour7/ardour-vst3-scanner

dossier="${NUVEL_BUILD:-build/release}"
configurer "$dossier"
cmake --build "$dossier" --target Nuvel_LV2 Nuvel_VST3 -j"$coeurs"
lv2="$racine/$dossier/Nuvel_artefacts/Release/LV2"
vst3="$racine/$dossier/Nuvel_artefacts/Release/VST3"
if [ ! -d "$lv2/Nuvel.lv2" ] || [ ! -d "$vst3/Nuvel.vst3" ]; then
    echo "Nuvel.lv2 ou Nuvel.vst3 introuvable dans $dossier" >&2
    exit 1
fi

travail="$racine/out/ardour"
rm -rf "$travail"
mkdir -p "$travail/home/.config/ardour7/export" "$travail/sessions" "$travail/exports"
export HOME="$travail/home"
# Only our bundle on Ardour's LV2 path; its VST3 path is set in its configuration below.
export LV2_PATH="$lv2"

frequence=48000
secondes=45
trames=$((frequence * secondes))

# The track: independent pink noise on each side, +8 dB at 1 kHz, the same at every run (-R).
source_wav="$travail/rose.wav"
sox -R -n -r "$frequence" -c 2 -b 32 -e floating-point "$source_wav" \
    synth "$secondes" pinknoise pinknoise equalizer 1000 1q +8 norm -6

# Ardour's configuration: the VST3 search path, and an export preset writing 32-bit float WAV.
cat >"$HOME/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-vst3" value="$vst3"/>
  </Config>
</Ardour>
EOF
format_id=4a7e0d52-6f3b-4d8e-9c11-2b5f0e6a9d31
preset_id=0c6f1e8a-3d2b-4f57-8a90-7b1c2d3e4f50
cat >"$HOME/.config/ardour7/export/nuvel-flottant.format" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="WAV float" id="$format_id" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
EOF
cat >"$HOME/.config/ardour7/export/nuvel-flottant.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset_id" name="WAV float">
  <ExportFormat id="$format_id"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

# Ardour lists a VST3 only once its scanner has cached the bundle (by its canonical path).
if [[ " ${formats[*]} " == *" vst3 "* ]]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q -f "$(readlink -f "$vst3/Nuvel.vst3")"
fi

# First Lua run: an empty session with one stereo track, saved.
cat >"$travail/creer.lua" <<'EOF'
local dossier, nom = arg[1], arg[2]
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (256)
local s = create_session (dossier, nom, 48000)
assert (s, "no session")
s:new_audio_track (2, 2, nil, 1, "rose", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
-- Ardour connects new tracks to the master bus from another thread: not always before the save.
for c = 1, 2 do
	AudioEngine:connect ("rose/audio_out " .. c, "Master/audio_in " .. c)
end
s:save_state ("", false, false, false, false, false)
io.stderr:write ("SESSION CREEE\n")
close_session ()
quit ()
EOF

# Between the two runs: the track's region goes into the saved session as an import would put
# it (one mono file per side in the session's audio folder, a whole-file region, the region on
# the track's playlist) and the session range spans it. The headless tool cannot import.
cat >"$travail/importer.py" <<'EOF'
import os, re, subprocess, sys

dossier, nom, wav, trames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
superclock = 282240000  # the session's TempoMap superclocks-per-second
longueur = trames * (superclock // 48000)
chemin = os.path.join(dossier, nom + ".ardour")
xml = open(chemin, encoding="utf-8").read()
assert 'superclocks-per-second="%d"' % superclock in xml
for c in (1, 2):
    assert '<Connection other="rose/audio_out %d"/>' % c in xml, "track not connected to the master bus"

compteur = int(re.search(r'id-counter="(\d+)"', xml).group(1))
gauche, droite, entiere, piste, plage = range(compteur + 1, compteur + 6)
xml = re.sub(r'id-counter="\d+"', 'id-counter="%d"' % (compteur + 10), xml, count=1)

audio = os.path.join(dossier, "interchange", nom, "audiofiles")
sources = []
for canal, (ident, cote) in enumerate(((gauche, "L"), (droite, "R"))):
    fichier = os.path.join(audio, "rose-%s.wav" % cote)
    subprocess.run(["sox", wav, fichier, "remix", str(canal + 1)], check=True)
    sources.append('<Source name="%s" type="audio" flags="" id="%d" captured-for="" take-id="" channel="0" '
                   'origin="%s" gain="1"/>' % (os.path.basename(fichier), ident, fichier))

def region(ident, fichier_entier):
    return ('<Region name="rose" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="%d" '
            'import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" '
            'valid-transients="0" start="a0" length="a%d@a0" sync-position="a0" ancestral-start="a0" '
            'ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" envelope-active="0" default-fade-in="0" '
            'default-fade-out="0" fade-in-active="1" fade-out-active="1" scale-amplitude="1" id="%d" type="audio" '
            'first-edit="nothing" source-0="%d" source-1="%d" master-source-0="%d" master-source-1="%d" channels="2"/>'
            % (fichier_entier, longueur, ident, gauche, droite, gauche, droite))

def remplacer(ancien, nouveau):
    global xml
    assert ancien in xml, ancien
    xml = xml.replace(ancien, nouveau, 1)

remplacer("<Sources/>", "<Sources>\n    " + "\n    ".join(sources) + "\n  </Sources>")
remplacer("<Regions/>", "<Regions>\n    " + region(entiere, 1) + "\n  </Regions>")
remplacer("<Locations/>", '<Locations>\n    <Location id="%d" name="session" start="a0" end="a%d" '
          'flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>' % (plage, longueur))
xml, n = re.subn(r'(<Playlist id="\d+" name="rose"[^>]*?)/>',
                 lambda m: m.group(1) + ">\n      " + region(piste, 0) + "\n    </Playlist>", xml, count=1)
assert n == 1, "no playlist for the track"
open(chemin, "w", encoding="utf-8").write(xml)
EOF

# Second Lua run: the session loaded, Nuvel inserted first on the track, its parameters set as a
# user would set them (each format's own controls: LV2 parameters are properties set through
# patch messages, VST3 parameters are normalised), the session range exported.
cat >"$travail/exporter.lua" <<'EOF'
local dossier, nom, format, sortie, trames, reglages = arg[1], arg[2], arg[3], arg[4], tonumber (arg[5]), arg[6]
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (256)
local s = load_session (dossier, nom)
assert (s, "no session")
assert (s:nominal_sample_rate () == 48000 and s:get_block_size () == 256, "not 48 kHz / 256")

local tr = s:route_by_name ("rose")
assert (not tr:isnil (), "no track")
local p
if format == "lv2" then
	p = ARDOUR.LuaAPI.new_plugin (s, "https://bramlet.audio/plugins/nuvel", ARDOUR.PluginType.LV2, "")
else
	p = ARDOUR.LuaAPI.new_plugin (s, "Nuvel", ARDOUR.PluginType.VST3, "")
end
assert (not p:isnil (), "Nuvel (" .. format .. ") not found")
assert (tr:add_processor_by_index (p, 0, nil, true) == 0, "cannot insert Nuvel")

-- plain value and plain maximum of each parameter to set
local voulus = {}
if reglages:find ("amount") then voulus.amount = { 100, 200 } end
if reglages:find ("famille") then voulus.famille = { 13, 13 } end -- Mix / bus complet
local a = p:to_insert ():to_automatable ()
local poses = 0
for param in a:all_automatable_params ():iter () do
	local ac = a:automation_control (param, false)
	local id = ac:name ():lower ():match ("([%a]+)$")
	local v = voulus[id]
	if v then
		local valeur = ac:upper () == 1 and v[1] / v[2] or v[1]
		ac:set_value (valeur, PBD.GroupControlDisposition.NoGroup)
		io.stderr:write (string.format ("REGLE %s = %g\n", ac:name (), valeur))
		poses = poses + 1
	end
end
local attendus = 0
for _ in pairs (voulus) do attendus = attendus + 1 end
assert (poses == attendus, "parameters not found")

local e = s:simple_export ()
e:set_folder (sortie)
e:set_name ("rendu")
e:set_range (0, trames)
assert (e:set_preset ("PRESET"), "no export preset")
assert (e:run_export (), "export failed")
io.stderr:write ("EXPORT TERMINE\n")
close_session ()
quit ()
EOF
sed -i "s/\"PRESET\"/\"$preset_id\"/" "$travail/exporter.lua"

# lua_run <log> <script> <args…>: one run of the Lua tool; it sometimes aborts in Ardour's own
# code while saving or closing (a double free): the caller checks what was written.
lua_run() {
    local journal="$1"; shift
    (timeout 600 ardour7-lua "$@" >"$journal" 2>&1) 2>/dev/null || true
}

# exporter_une <format> <n>: a fresh session and its export, in out/ardour/exports/<format>-<n>.wav.
exporter_une() {
    local format="$1" n="$2" essai
    local nom="$format-$n"
    local session="$travail/sessions/$nom" export="$travail/exports/$nom"
    for essai in 1 2 3; do
        rm -rf "$session" "$export"
        mkdir -p "$export"
        lua_run "$travail/$nom-creer.log" "$travail/creer.lua" "$session" "$nom"
        if ! grep -q "SESSION CREEE" "$travail/$nom-creer.log" || [ ! -f "$session/$nom.ardour" ]; then
            echo "  $nom : création de session interrompue (essai $essai), on recommence"
            continue
        fi
        python3 "$travail/importer.py" "$session" "$nom" "$source_wav" "$trames"
        lua_run "$travail/$nom-export.log" "$travail/exporter.lua" "$session" "$nom" "$format" "$export" "$trames" "$reglages"
        local fichier
        fichier="$(find "$export" -name '*.wav' | head -n 1)"
        if grep -q "EXPORT TERMINE" "$travail/$nom-export.log" && [ -n "$fichier" ] \
            && [ "$(soxi -s "$fichier" 2>/dev/null)" = "$trames" ]; then
            mv "$fichier" "$travail/exports/$nom.wav"
            rm -rf "$export"
            echo "  $nom : exporté ($(grep -c '^REGLE' "$travail/$nom-export.log") réglage(s))"
            return 0
        fi
        echo "  $nom : export incomplet (essai $essai), on recommence"
        grep -E "^(Error|REGLE)|assert" "$travail/$nom-export.log" | sed 's/^/    /' || true
    done
    echo "$nom : trois essais sans export complet, voir $travail/$nom-*.log" >&2
    exit 1
}

# comparer <a.wav> <b.wav> <label>: largest absolute difference and the first time it is not 0.
cat >"$travail/comparer.py" <<'EOF'
import array, subprocess, sys

def lire(fichier):
    brut = subprocess.run(["sox", fichier, "-t", "f32", "-"], check=True, capture_output=True).stdout
    a = array.array("f")
    a.frombytes(brut)
    return a

a, b = lire(sys.argv[1]), lire(sys.argv[2])
frequence, canaux = 48000, 2
if len(a) != len(b):
    print("%s : longueurs différentes (%d et %d trames)" % (sys.argv[3], len(a) // canaux, len(b) // canaux))
    sys.exit(1)
ecart, premier = 0.0, -1
for i, (x, y) in enumerate(zip(a, b)):
    if x != y:
        if premier < 0:
            premier = i
        ecart = max(ecart, abs(x - y))
if premier < 0:
    print("%s : identiques, échantillon pour échantillon" % sys.argv[3])
    sys.exit(0)
print("%s : écart maximal %.3g, premier écart à %.4f s" % (sys.argv[3], ecart, premier // canaux / frequence))
sys.exit(1)
EOF

echo "Exports de Nuvel dans Ardour 7 (réglages : $reglages), dans $travail"
for format in "${formats[@]}"; do
    exporter_une "$format" 1
    exporter_une "$format" 2
done

echo
statut=0
for format in "${formats[@]}"; do
    python3 "$travail/comparer.py" "$travail/exports/$format-1.wav" "$travail/exports/$format-2.wav" \
        "$format contre $format" || statut=1
done
if [ ${#formats[@]} -eq 2 ]; then
    python3 "$travail/comparer.py" "$travail/exports/lv2-1.wav" "$travail/exports/vst3-1.wav" "lv2 contre vst3" || true
fi
exit "$statut"
