#!/usr/bin/env bash
# The Standalone under a private Xvfb and a private JACK server (dummy driver, a name of its own so
# it never meets another server): it must hear a click track fed to its input without any change
# to its audio settings. Exit code 77 marks the test skipped where xvfb-run or jackd is missing.
#
# usage: standalone-jack.sh <Standalone binary> <check program>
set -euo pipefail
for tool in xvfb-run jackd; do
    if ! command -v "$tool" > /dev/null; then
        echo "$tool not found: the Standalone's JACK test is skipped"
        exit 77
    fi
done
home=$(mktemp -d)
jackd_pid=""
cleanup()
{
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export TMPDIR="$home"
export JACK_DEFAULT_SERVER="thudra3-standalone-$$"
# Clients never start a server of their own (jack_lsp below would, with the default driver).
export JACK_NO_START_SERVER=1
# Not real-time: the test needs no scheduling rights; the check waits until the server answers.
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$home/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 300); do
    jack_lsp > /dev/null 2>&1 && break
    kill -0 "$jackd_pid" 2> /dev/null || { cat "$home/jackd.log"; echo "jackd did not start"; exit 1; }
    sleep 0.1
done
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$2" "$1"
