#!/usr/bin/env bash
# Runs the built plug-in in a real third-party host, Ardour, headless with its dummy audio
# backend: usage ardour-host.sh <artefacts folder> <VST3|LV2> <LV2 URI> [load|automation].
# VST3: Ardour's own scanner must accept the bundle first.
# load (the default): ardour-lua (ardour-host.lua) inserts the plug-in on a track, checks its
# parameters, processing, bypass and a parameter write, saves the session, and a second
# ardour-lua process reopens it.
# automation: ardour-lua records the backend's test sine on a track, inserts the plug-in with a
# step of "Dry Level" automation (off, then +20 dB from 1.5 s) and saves; a second ardour-lua run
# renders the session with Ardour's export, faster than real time, and finds where the dry signal
# starts in the file, which must lie within one processing block of the step.
# Exits 77 (skipped) when Ardour is not installed. Everything it writes goes to a temporary
# folder that is removed at the end; each host run is bounded by a timeout.
set -euo pipefail
artefacts=$(cd "$1" && pwd)
format=$2
uri=$3
check=${4:-load}
here=$(cd "$(dirname "$0")" && pwd)

lua_host=$(compgen -c ardour | grep -E '^ardour[0-9]+-lua$' | sort -V | tail -n 1 || true)
if [ -z "$lua_host" ]; then
    echo "Ardour is not installed (no ardourN-lua): skipped"
    exit 77
fi
ardour_lib=/usr/lib/${lua_host%-lua}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data"
# Ardour and the plug-in keep settings and caches under HOME and the XDG folders; the plug-in
# search paths hold only this build's bundles.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export VST3_PATH="$artefacts/VST3" LV2_PATH="$artefacts/LV2"
cd "$work"

# One ardour-lua run takes about 5 s on an idle machine and 20 s on a fully loaded one;
# the limit only catches a hang.
host_timeout=120

case "$format" in
VST3)
    bundle="$artefacts/VST3/Thudra3.vst3"
    test -d "$bundle" || { echo "missing VST3 bundle $bundle"; exit 1; }
    scanner="$ardour_lib/ardour-vst3-scanner"
    test -x "$scanner" || { echo "missing $scanner"; exit 1; }
    # The scanner writes the bundle's cache file, which ardour-lua then reads (it does not scan).
    if ! LD_LIBRARY_PATH="$ardour_lib" timeout -k 10 "$host_timeout" "$scanner" -v "$bundle" >"$work/scan.log" 2>&1; then
        cat "$work/scan.log"
        echo "ardour-vst3-scanner refuses $bundle"
        exit 1
    fi
    grep -q "Found Plugin: Thudra3" "$work/scan.log" || { cat "$work/scan.log"; echo "scanner found no Thudra3"; exit 1; }
    cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' -print -quit)
    test -n "$cache" || { echo "scanner wrote no cache file"; exit 1; }
    grep -q 'n_inputs="2" n_outputs="2"' "$cache" || { cat "$cache"; echo "scanner sees no stereo in and out"; exit 1; }
    plugin_id=$(sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)" name="Thudra3".*/\1/p' "$cache")
    test -n "$plugin_id" || { cat "$cache"; echo "no uid for Thudra3 in the scanner cache"; exit 1; }
    echo "ardour-vst3-scanner accepts the bundle, uid $plugin_id"
    dry_level_iri=""
    ;;
LV2)
    plugin_id=$uri
    # The IRI of the parameter labelled "Dry Level" in the bundle's description (prefix plug:).
    ttl="$artefacts/LV2/Thudra3.lv2/dsp.ttl"
    test -f "$ttl" || { echo "missing $ttl"; exit 1; }
    local_name=$(awk '/^plug:/ { name = substr($1, 6) } /rdfs:label "Dry Level"/ { print name; exit }' "$ttl")
    test -n "$local_name" || { echo "no parameter labelled Dry Level in $ttl"; exit 1; }
    dry_level_iri="$uri:$local_name"
    ;;
*)
    echo "unknown format $format"
    exit 2
    ;;
esac

run_host() {
    local status=0
    timeout -k 10 "$host_timeout" "$lua_host" "$here/ardour-host.lua" "$@" </dev/null >"$work/host.log" 2>&1 || status=$?
    # Drop the interpreter's own chatter (port connections, event-loop traces).
    grep -v -e ' -> ' -e 'call-slot\|call slot' -e 'No synth for midi-audition' -e 'Butler drops' "$work/host.log" || true
    if [ "$status" -ne 0 ]; then
        [ "$status" -eq 124 ] && echo "$lua_host timed out after ${host_timeout}s"
        echo "$lua_host $1 failed with status $status"
        exit 1
    fi
}

case "$check" in
load)
    run_host create "$work/session" "$format" "$plugin_id" "$dry_level_iri"
    run_host reopen "$work/session" "$format" "$plugin_id" "$dry_level_iri"
    echo "Ardour loads the $format plug-in"
    ;;
automation)
    run_host automate "$work/session" "$format" "$plugin_id" "$dry_level_iri"
    # Ardour 7.3's export corrupts its own heap now and then, in a session without any plug-in as
    # well: the process aborts during the export or, more often, while it tears the session down
    # afterwards. A render that printed its checked result has done its work whatever happens
    # after it; one that died of a signal or hung before that is run again. A check that fails
    # (a normal exit with an error) fails the test at once.
    for attempt in 1 2 3 4 5; do
        status=0
        timeout -k 10 60 "$lua_host" "$here/ardour-host.lua" render "$work/session" "$format" "$plugin_id" \
            "$dry_level_iri" </dev/null >"$work/host.log" 2>&1 || status=$?
        if grep -q '^render checked$' "$work/host.log"; then
            grep -e '^Dry Level step' "$work/host.log"
            [ "$status" -eq 0 ] || echo "$lua_host then died in Ardour's own teardown (status $status)"
            exit 0
        fi
        if [ "$status" -ne 124 ] && [ "$status" -le 128 ]; then
            grep -v -e ' -> ' -e 'call-slot\|call slot' -e 'No synth for midi-audition' -e 'Butler drops' \
                -e 'Ignored format' "$work/host.log" || true
            echo "$lua_host render failed with status $status"
            exit 1
        fi
        echo "$lua_host render attempt $attempt died (status $status) before its check"
    done
    tail -n 20 "$work/host.log"
    echo "Ardour cannot render the session"
    exit 1
    ;;
*)
    echo "unknown check $check"
    exit 2
    ;;
esac
