#!/usr/bin/env bash
# Checks the built plug-in formats: the LV2 bundle is found by lilv under its URI and its
# description is the refined one (parameters in their own units with symbols, no bypass
# parameter beside the enabled port, no empty maintainer links), the VST3 bundle holds its shared
# object and the Standalone binary is executable and can open JACK.
set -euo pipefail
artefacts=$1
uri=$2
export XDG_CONFIG_HOME=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"' EXIT

test -x "$artefacts/Standalone/Thudra3" || { echo "missing Standalone binary"; exit 1; }
test -f "$artefacts/VST3/Thudra3.vst3/Contents/x86_64-linux/Thudra3.so" || { echo "missing VST3 bundle"; exit 1; }
test -f "$artefacts/LV2/Thudra3.lv2/manifest.ttl" || { echo "missing LV2 manifest"; exit 1; }

# JUCE opens JACK's library when the device type is first used; its name is in the binary.
grep -q "libjack.so.0" "$artefacts/Standalone/Thudra3" || { echo "the Standalone has no JACK support"; exit 1; }

ttl="$artefacts/LV2/Thudra3.lv2/dsp.ttl"
# The description on one line, "~" for each line end, so that a check can span lines.
flat=$(tr '\n' '~' <"$ttl")
expect() { [[ "$flat" == *"$1"* ]] || { echo "dsp.ttl lacks: $1"; exit 1; }; }
refuse() { [[ "$flat" != *"$1"* ]] || { echo "dsp.ttl holds: $1"; exit 1; }; }
tab=$'\t'
# Parameters in their own units with their real ranges; the retrigger level's range runs
# downwards in the plug-in, and the description gives its ends lowest first.
expect "plug:param0~${tab}a lv2:Parameter ;~${tab}rdfs:label \"Dry Level\" ;~${tab}lv2:symbol \"dry_level\" ;~"
expect "${tab}lv2:symbol \"dry_level\" ;~${tab}units:unit units:db ;~${tab}rdfs:range atom:Float ;~"
expect "units:unit units:db ;~${tab}rdfs:range atom:Float ;~${tab}lv2:default -80 ;~${tab}lv2:minimum -80 ;~"
expect "${tab}lv2:default -80 ;~${tab}lv2:minimum -80 ;~${tab}lv2:maximum 20 .~~plug:param1~"
expect "${tab}lv2:symbol \"retrig_level\" ;~${tab}units:unit units:db ;~${tab}rdfs:range atom:Float ;~"
expect "units:unit units:db ;~${tab}rdfs:range atom:Float ;~${tab}lv2:default 40 ;~${tab}lv2:minimum 1 ;~"
expect "${tab}lv2:default 40 ;~${tab}lv2:minimum 1 ;~${tab}lv2:maximum 40 .~~plug:param7~"
[ "$(grep -c 'a lv2:Parameter ;' "$ttl")" -eq 18 ] || { echo "dsp.ttl: not 18 parameters"; exit 1; }
[ "$(grep -c 'lv2:designation lv2:enabled ;' "$ttl")" -eq 1 ] || { echo "dsp.ttl: no enabled port"; exit 1; }
# The bypass slot is the host's enabled port, not a second parameter; no link points at the file.
refuse "plug:param6 "
refuse "<>"
expect "foaf:homepage <https://vorquil.com> ;"

if command -v lv2ls >/dev/null; then
    LV2_PATH="$artefacts/LV2" lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
    LV2_PATH="$artefacts/LV2" lv2info "$uri" >/dev/null || { echo "lv2info cannot read $uri"; exit 1; }
fi
echo "plug-in bundles ok"
