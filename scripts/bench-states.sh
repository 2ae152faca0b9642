#!/usr/bin/env bash
# Writes the states that the offline host's figures run on, into FOLDER (made when missing):
#   stacked-samples-8.xml   8 sample layers stacked in one group, the first 8 audio files of KIT
#   stacked-synths-64.xml   64 synth layers of a new layer's settings stacked in one group
#   layers-500.xml          500 top-level layers: 250 sample layers (audio files of KIT and the
#                           folders beside it, in name order, as many as there are up to 250)
#                           and 250 synth layers of the seven oscillator types in turn
# KIT defaults to a kit of Debian's hydrogen-drumkits package (not needed by the tests).
#
# usage: bash scripts/bench-states.sh FOLDER [KIT]
# then e.g.: build/tools/thudra3-host --input drums.wav --state FOLDER/stacked-synths-64.xml --output out.wav
set -euo pipefail

folder=${1:?usage: bench-states.sh FOLDER [KIT]}
kit=${2:-/usr/share/hydrogen/data/drumkits/Millo_MultiLayered3}
[ -d "$kit" ] || { echo "bench-states: no kit folder $kit (apt-get install hydrogen-drumkits)" >&2; exit 1; }
mkdir -p "$folder"

header='<?xml version="1.0" encoding="UTF-8"?>
<plugindata magic="Thudra3" version="3.5.1">
  <sampler>
    <slist>'
footer='    </slist>
  </sampler>
</plugindata>'

# XML-escapes a path for an attribute.
escape() { sed -e 's/&/\&amp;/g' -e 's/"/\&quot;/g' -e 's/</\&lt;/g' <<< "$1"; }

mapfile -t kitFiles < <(find "$kit" -maxdepth 1 -type f \( -name '*.wav' -o -name '*.flac' \) | LC_ALL=C sort | head -n 8)
[ "${#kitFiles[@]}" -eq 8 ] || { echo "bench-states: $kit holds fewer than 8 audio files" >&2; exit 1; }
{
    echo "$header"
    echo '      <sgroup sgroupmode="3" label="Stack">'
    for file in "${kitFiles[@]}"; do
        echo "        <sample storloc=\"1\" filepath=\"$(escape "$file")\"/>"
    done
    echo '      </sgroup>'
    echo "$footer"
} > "$folder/stacked-samples-8.xml"

{
    echo "$header"
    echo '      <sgroup sgroupmode="3" label="Stack">'
    for _ in $(seq 64); do
        echo '        <synth1/>'
    done
    echo '      </sgroup>'
    echo "$footer"
} > "$folder/stacked-synths-64.xml"

mapfile -t allFiles < <(find "$(dirname "$kit")" -type f \( -name '*.wav' -o -name '*.flac' \) | LC_ALL=C sort | head -n 250)
{
    echo "$header"
    for i in $(seq 0 249); do
        if [ "$i" -lt "${#allFiles[@]}" ]; then
            echo "      <sample storloc=\"1\" filepath=\"$(escape "${allFiles[$i]}")\"/>"
        fi
        echo "      <synth1 osctype=\"$((i % 7))\"/>"
    done
    echo "$footer"
} > "$folder/layers-500.xml"

echo "bench-states: wrote $folder/stacked-samples-8.xml, stacked-synths-64.xml, layers-500.xml"
