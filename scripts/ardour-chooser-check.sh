#!/usr/bin/env bash
# Drives Ardour 7's GUI as a user would, to check that the VST3 editor survives its sample chooser:
# each run starts Ardour on a session whose track holds Thudra3 (VST3), opens the plug-in window
# from the mixer strip, clicks the empty layer list (the "Load Samples..." chooser opens), cancels
# the chooser with Escape, then closes the plug-in window (Alt+F4 through the window manager:
# Ardour hides the window and keeps the editor) and reopens it, CYCLES times. A run fails when
# Ardour exits; its X error, if any, is printed.
#
# Everything runs in a private X server (Xvfb) with a small window manager (openbox), a JACK
# server of its own (dummy driver, named so it cannot meet another one) and a temporary home and
# XDG folders, all removed at the end. Needs the packages ardour, xvfb, openbox, xdotool, x11-utils
# and jackd2. Not run by CI: it takes about half a minute a run, minutes on a busy machine. Up to
# four copies may run at once (each has its own X server, and JACK server names for four,
# scripts/private-jack.sh).
#
# usage: scripts/ardour-chooser-check.sh [RUNS (20)] [CYCLES (10)] [BUILD FOLDER (build)]
# SHOTS=FOLDER keeps a screenshot of each step of the first run there, and one of the screen
# whenever a run fails (needs imagemagick).
set -euo pipefail
runs=${1:-20}
cycles=${2:-10}
build=$(cd "${3:-build}" && pwd)
bundle="$build/src/Thudra3_artefacts/Release/VST3/Thudra3.vst3"
test -d "$bundle" || { echo "no VST3 bundle in $build: build first"; exit 2; }
for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo jackd jack_lsp flock; do
    command -v "$tool" > /dev/null || { echo "missing $tool"; exit 2; }
done

source "$(dirname "${BASH_SOURCE[0]}")/private-jack.sh"
work=$(mktemp -d)
pids=()
cleanup()
{
    for pid in "${pids[@]}" ${ardour_pid:-}; do
        kill "$pid" 2> /dev/null || true
    done
    # The JACK server first: the wait for the other processes would wait for it too.
    stop_private_jack
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config/ardour7" "$work/cache" "$work/data"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
export VST3_PATH="$(dirname "$bundle")"

# Waits up to $1 seconds for the command after it to succeed.
wait_for()
{
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" > /dev/null 2>&1; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}
is_mapped() { xwininfo -id "$1" 2> /dev/null | grep -q "IsViewable"; }
is_unmapped() { xwininfo -id "$1" 2> /dev/null | grep -q "IsUnMapped"; }
# The first visible window whose name matches; xdotool's own walk of the window tree can fail
# when a window goes away under it, so a failure only means "not found this time".
visible_window() { xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1 || true; }
has_window() { [ -n "$(visible_window "$1")" ]; }
# The window whose name matches, once it shows within $1 seconds; nothing otherwise. One search
# both finds and names it: a second one can miss it while Ardour's splash screen goes.
await_window()
{
    local end=$((SECONDS + $1)) window
    while :; do
        window=$(visible_window "$2")
        [ -z "$window" ] || { echo "$window"; return 0; }
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}
chooser_open() { has_window '^Load Samples\.\.\.$'; }
chooser_closed() { ! chooser_open; }
shot()
{
    if [ -n "${SHOTS:-}" ] && { [ "$run" -eq 1 ] || [ "$1" = failed ]; }; then
        mkdir -p "$SHOTS"
        import -window root "$SHOTS/run$run-$1.png" || true
    fi
}

start_private_jack thudra3-ardour "$work/jackd.log" 60 -d dummy -r 48000 -p 1024 ||
    { cat "$work/jackd.log"; echo "jackd did not start"; exit 2; }
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 10 test -s "$work/display" || { echo "Xvfb did not start"; exit 2; }
export DISPLAY=":$(cat "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)

# Ardour's scanner writes the bundle's cache, which Ardour reads instead of scanning itself.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -v "$bundle" > "$work/scan.log" 2>&1
cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' -print -quit)
uid=$(sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)" name="Thudra3".*/\1/p' "$cache")
test -n "$uid" || { cat "$work/scan.log"; echo "Ardour's scanner does not list Thudra3"; exit 2; }

# The session: one stereo track with the plug-in, made headless on the same JACK server.
cat > "$work/session.lua" << 'EOF'
assert(not AudioEngine:set_backend("JACK", "", ""):isnil(), "no JACK backend")
assert(create_session(arg[1], "song", 48000) ~= nil, "cannot create the session")
local track = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, arg[2], ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "cannot instantiate the plug-in")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert the plug-in")
assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save")
EOF
(cd "$work" && timeout 300 ardour7-lua "$work/session.lua" "$work/pristine" "$uid" < /dev/null \
    > "$work/lua.log" 2>&1) || { cat "$work/lua.log"; echo "cannot make the session"; exit 2; }
# The session sometimes records the engine's devices as it found them headless; the GUI then stops
# at start with a modal "Engine I/O device has changed" notice. Without the record it asks nothing.
sed -i '/<EngineHints /d' "$work/pristine/song.ardour"

# Ardour's own settings: been here before (no first-run wizard), JACK as the engine, the mixer in
# front of a window at a known place, so the strip's plug-in entry has known coordinates.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000"
               buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" lm-input="" lm-output=""
               active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
cat > "$XDG_CONFIG_HOME/ardour7/instant.xml" << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <Main x="0" y="0" w="1400" h="900" current-tab="mixer"/>
</instant>
EOF

# From here on a failing step is judged by the run, not by the shell.
set +e
failures=0
for run in $(seq 1 "$runs"); do
    rm -rf "$work/session"
    cp -r "$work/pristine" "$work/session"
    (cd "$work" && exec ardour -n -a "$work/session/song.ardour" < /dev/null > "$work/ardour.log" 2>&1) &
    ardour_pid=$!
    alive() { kill -0 "$ardour_pid" 2> /dev/null; }
    outcome=""
    # The limits only end a run that is stuck: on a busy machine Ardour takes minutes to start.
    main=$(await_window 300 '^song - Ardour$')
    if [ -z "$main" ]; then
        outcome="Ardour's main window did not appear"
    else
        sleep 2
        # Alt+M: the mixer.
        xdotool windowactivate --sync "$main" key alt+m
        sleep 2
        shot 1-mixer
        eval "$(xdotool getwindowgeometry --shell "$main")"
        # The plug-in's entry in the track's strip (the first processor), relative to the window.
        strip_x=$((X + 340))
        strip_y=$((Y + 195))
        xdotool mousemove "$strip_x" "$strip_y" click --repeat 2 --delay 80 1
        plugin=$(await_window 120 'Thudra3 \(by Vorquil\)')
        if [ -z "$plugin" ]; then
            outcome="the plug-in window did not open"
        else
            sleep 1
            shot 2-plugin-window
            eval "$(xdotool getwindowgeometry --shell "$plugin")"
            # The empty layer list, below Ardour's toolbar in the plug-in window.
            xdotool mousemove $((X + 100)) $((Y + 120)) click 1
            if ! wait_for 60 chooser_open; then
                outcome="the chooser did not open"
            else
                sleep 0.5
                shot 3-chooser
                xdotool key Escape
                wait_for 60 chooser_closed || outcome="the chooser did not close on Escape"
            fi
            for cycle in $(seq 1 "$cycles"); do
                [ -z "$outcome" ] || break
                xdotool windowactivate --sync "$plugin" key alt+F4 || true
                wait_for 60 is_unmapped "$plugin" || true
                sleep 0.5
                shot "4-closed-$cycle"
                alive || { outcome="Ardour exited at close $cycle"; break; }
                xdotool mousemove "$strip_x" "$strip_y" click --repeat 2 --delay 80 1
                wait_for 60 is_mapped "$plugin" || true
                sleep 0.5
                alive || { outcome="Ardour exited at reopen $cycle"; break; }
                is_mapped "$plugin" || { outcome="the plug-in window did not reopen at $cycle"; break; }
            done
        fi
    fi
    alive || [ -n "$outcome" ] || outcome="Ardour exited"
    [ -z "$outcome" ] || shot failed
    kill "$ardour_pid" 2> /dev/null
    wait "$ardour_pid" 2> /dev/null
    status=$?
    if [ -z "$outcome" ]; then
        echo "run $run: chooser opened and cancelled, window closed and reopened $cycles times, Ardour still running"
    else
        failures=$((failures + 1))
        echo "run $run: $outcome (exit status $status); the end of Ardour's output:"
        tail -n 8 "$work/ardour.log" | sed 's/^/    /'
    fi
done
echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
