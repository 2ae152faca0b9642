#!/usr/bin/env bash
# Installs what is needed, builds the plug-in in all formats and the offline host, lists
# the plug-in bundles and runs the plug-in with the demo kit over the generated demo drum file.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target Thudra3_All thudra3-host demo_audio

artefacts="$build/src/Thudra3_artefacts/Release"
echo "Plug-in bundles:"
ls -d "$artefacts"/LV2/*.lv2 "$artefacts"/VST3/*.vst3 "$artefacts"/Standalone/*

demo="$build/demo"
echo
echo "Running the demo kit over the demo drums:"
"$build/tools/thudra3-host" --input "$demo/drums.wav" --state "$demo/demo-kit.xml" --output "$demo/drums-out.wav"
echo
echo "Result: $demo/drums-out.wav"
echo "  every hit of $demo/drums.wav replaced by the demo kit's snare, $demo/snare.wav;"
echo "  only the replacement: the dry drums are off (add --param \"Dry Level=0\" to mix them in)."
echo "  The kit is the state $demo/demo-kit.xml; README.md shows how to write one for your own sample."
