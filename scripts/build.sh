#!/usr/bin/env bash
# Installs what is needed, builds the plug-in in all formats and lists the bundles.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$top/build" --target Thudra3_All
artefacts="$top/build/src/Thudra3_artefacts/Release"
echo "Built:"
ls -d "$artefacts"/LV2/*.lv2 "$artefacts"/VST3/*.vst3 "$artefacts"/Standalone/*
