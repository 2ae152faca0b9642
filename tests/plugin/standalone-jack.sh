#!/usr/bin/env bash
# The Standalone under a private Xvfb and a private JACK server (dummy driver, a name of its own so
# it never meets another server): it must hear a click track fed to its input without any change
# to its audio settings. Exit code 77 marks the test skipped where xvfb-run or jackd is missing.
#
# usage: standalone-jack.sh <Standalone binary> <check program>
set -euo pipefail
for tool in xvfb-run jackd jack_lsp flock; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool not found: the Standalone's JACK test is skipped"
        exit 77
    fi
done
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private-jack.sh"
home=$(mktemp -d)
cleanup()
{
    stop_private_jack
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export TMPDIR="$home"
# Not real-time: the test needs no scheduling rights; the check waits until the server answers.
start_private_jack thudra3-standalone "$home/jackd.log" 60 -d dummy -r 48000 -p 512 ||
    { cat "$home/jackd.log"; echo "jackd did not start"; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$2" "$1"
