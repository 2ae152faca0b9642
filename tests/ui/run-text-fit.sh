#!/usr/bin/env bash
# Every text of the editor's own shows whole: the render tool draws every gallery case and the
# cases of text-fit-cases.txt (every item of the editor's lists, the widest numbers, 500 layers,
# 200 %) with --report-fit, and any text it reports (cut, squeezed, wrapped, cut by an edge, run into
# another, under or against a widget, crossed by a tick of its graph, or with a character the
# embedded faces lack) fails the test. The pictures stay in the output folder.
#
# usage: run-text-fit.sh <thudra3-render binary> <source folder> <output folder>
set -euo pipefail
tool="$1"
source="$(cd "$2" && pwd)"
out="$3"
mkdir -p "$out"
cd "$out"

# 500 sample layers (their files missing), all selected: the layer table and the layer list.
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<plugindata magic="Thudra3" version="3.5.4"><sampler><slist>'
    for i in $(seq 1 500); do
        echo "<sample label=\"Layer $i\" storloc=\"1\" filepath=\"/nonexistent/layer-$i.wav\"/>"
    done
    echo '</slist></sampler></plugindata>'
} > layers-500.xml
all=$(seq -s, 0 499)

# The cases' paths are relative to build/gallery; here they start from the source folder.
{
    sed "s#\.\./\.\./#$source/#g" "$source/scripts/gallery-cases.txt" "$source/tests/ui/text-fit-cases.txt"
    echo "fit-layers-500-table --state layers-500.xml --select $all --pane sort"
    echo "fit-layers-500-list --state layers-500.xml --select $all --page generator --set params:soundedittab=6"
} > cases.txt

"$tool" --cases cases.txt --report-fit > report.txt
cases=$(grep -cv '^\s*\(#\|$\)' cases.txt)
if [[ -s report.txt ]]; then
    echo "texts of the editor's own that do not show whole ($(wc -l < report.txt) in $cases cases):"
    cat report.txt
    exit 1
fi
echo "every text of the editor's own shows whole in $cases cases (pictures in $out)"
