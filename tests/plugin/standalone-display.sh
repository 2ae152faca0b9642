#!/usr/bin/env bash
# The Standalone under a private Xvfb: its window opens, the editor paints, a screenshot is saved
# and the window closes cleanly. Exit code 77 marks the test skipped where xvfb-run is missing.
#
# usage: standalone-display.sh <Standalone binary> <check program> <screenshot file or folder>
set -euo pipefail
if ! command -v xvfb-run > /dev/null; then
    echo "xvfb-run not found: the Standalone display test is skipped"
    exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export TMPDIR="$home"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$2" "$1" "$3"
