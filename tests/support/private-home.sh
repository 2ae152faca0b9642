#!/usr/bin/env bash
# Runs a command with HOME, the XDG folders and TMPDIR pointed at a fresh temporary folder of
# its own, removed afterwards, and exits with the command's status. Test processes that ctest
# runs side by side then never share a settings file, a preset or a temporary file name.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/thudra3-test-home-XXXXXX") || exit 125
mkdir -p "$home/tmp"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
       XDG_DATA_HOME="$home/.local/share" TMPDIR="$home/tmp"
status=0
"$@" || status=$?
rm -rf "$home"
exit "$status"
