#!/usr/bin/env bash
# The render tool draws the editor headless: a PNG of the wrapper's scaled size and a one-page
# PDF of the unscaled editor; a component drawn alone by name; a bad page refused; a list of cases
# run in one process draws each case as a process of its own would, whatever the case before it set.
#
# usage: run-render-tool.sh <thudra3-render binary>
set -euo pipefail
tool="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out"
"$tool" --page detector --scale 150 --out editor.png --pdf editor.pdf
"$tool" --page settings --component PresetSection --out bar.png
if "$tool" --page nowhere --out bad.png 2> /dev/null; then
    echo "an unknown page was accepted"
    exit 1
fi
# A PNG's width and height: big-endian 32-bit numbers at bytes 16 and 20.
size() {
    local b
    read -r -a b <<< "$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}
[[ "$(size editor.png)" == "960x405" ]] || { echo "editor.png is $(size editor.png)"; exit 1; }
[[ "$(size bar.png)" == "276x20" ]] || { echo "bar.png is $(size bar.png)"; exit 1; }
if command -v pdfinfo > /dev/null; then
    pdfinfo editor.pdf | grep -q "Page size: *640 x 270 pts" || { echo "the PDF is not one 640 x 270 page"; exit 1; }
fi
[[ ! -e bad.png ]] || { echo "a refused run left a picture"; exit 1; }

# The user-wide settings ("guiscale" among them) live in the settings file, shared by every
# processor of a process: a case without --scale after one at 200 % must still draw at 100 %.
"$tool" --page settings --out alone.png
printf '%s\n' "scaled  --page settings --scale 200" "after-scaled  --page settings" > cases.txt
"$tool" --cases cases.txt
[[ "$(size after-scaled.png)" == "$(size alone.png)" ]] ||
    { echo "a case after one at 200 % is $(size after-scaled.png), on its own $(size alone.png)"; exit 1; }
cmp -s after-scaled.png alone.png || { echo "a case after one at 200 % differs from the same case on its own"; exit 1; }
echo "render tool: editor.png $(size editor.png), bar.png $(size bar.png)"
