#!/usr/bin/env bash
# Renders every case of scripts/gallery-cases.txt with tools/thudra3-render into build/gallery/
# (or the folder given), one PNG per case (and a PDF where the case asks for one), headless.
#
# usage: scripts/render-gallery.sh [build folder] [case name filter (grep pattern)]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
filter="${2:-.}"
tool="$build/tools/thudra3-render"
if [[ ! -x "$tool" ]]; then
    echo "render-gallery: $tool is missing; build the target thudra3-render first" >&2
    exit 1
fi
out="$build/gallery"
mkdir -p "$out"
cd "$out"
failed=0
while read -r name args; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    grep -qE -- "$filter" <<< "$name" || continue
    # shellcheck disable=SC2086 # the arguments are words of the cases file
    if "$tool" $args --out "$name.png"; then
        echo "$out/$name.png"
    else
        echo "render-gallery: case $name failed" >&2
        failed=1
    fi
done < "$here/gallery-cases.txt"
exit "$failed"
