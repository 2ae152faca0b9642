#!/usr/bin/env bash
# Installs what is needed, builds the plug-in in all formats and the offline host, lists
# the plug-in bundles and runs the plug-in over the generated demo drum file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target Thudra3_All thudra3-host demo_audio

artefacts="$build/src/Thudra3_artefacts/Release"
echo "Plug-in bundles:"
ls -d "$artefacts"/LV2/*.lv2 "$artefacts"/VST3/*.vst3 "$artefacts"/Standalone/*

"$build/tools/thudra3-host" --input "$build/demo/drums.wav" --output "$build/demo/drums-out.wav"
echo "Processed $build/demo/drums.wav into $build/demo/drums-out.wav"
