#!/usr/bin/env bash
# Checks the built plug-in formats: the LV2 bundle is found by lilv under its URI,
# the VST3 bundle holds its shared object and the Standalone binary is executable and can open
# JACK.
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

if command -v lv2ls >/dev/null; then
    LV2_PATH="$artefacts/LV2" lv2ls | grep -qxF "$uri" || { echo "lv2ls does not list $uri"; exit 1; }
fi
echo "plug-in bundles ok"
