# Sourced by the scripts that need a JACK server of their own (tests/plugin/standalone-jack.sh,
# scripts/ardour-chooser-check.sh); bash only.
#
# JACK's shared registry has room for eight servers on a machine. A server that ends cleanly frees
# its place; one that is killed (a timeout, a killed test) keeps it until a server of the same
# name starts again. Names made unique per run (a process id) therefore fill the registry for good
# after eight killed runs, and from then on no JACK server starts ("Too many servers already
# active"). These servers take their names from a short list instead, PREFIX-1 to PREFIX-4, each
# held by a lock file while in use, so a killed run's name is taken again and its place freed.

# start_private_jack PREFIX LOG SECONDS DRIVER-ARGUMENTS...
# Starts `jackd -n NAME DRIVER-ARGUMENTS` (not real-time) under the first free name of the list,
# exports JACK_DEFAULT_SERVER=NAME and JACK_NO_START_SERVER=1 (a client must never start a server
# of its own with the default driver), sets jack_pid, and waits up to SECONDS for the server to
# answer. Returns 1 with the server's output in LOG when no name is free or the server fails.
start_private_jack()
{
    local prefix=$1 log=$2 limit=$3 slot lock
    shift 3
    export JACK_NO_START_SERVER=1
    for slot in 1 2 3 4; do
        lock="/tmp/$prefix-$slot.lock"
        # The lock stays with this shell and with jackd (which inherits it) until both are gone.
        exec {jack_lock_fd}>> "$lock" || continue
        if ! flock -n "$jack_lock_fd"; then
            exec {jack_lock_fd}>&-
            continue
        fi
        export JACK_DEFAULT_SERVER="$prefix-$slot"
        jackd --no-realtime -n "$JACK_DEFAULT_SERVER" "$@" > "$log" 2>&1 &
        jack_pid=$!
        local end=$((SECONDS + limit))
        until jack_lsp > /dev/null 2>&1; do
            if ! kill -0 "$jack_pid" 2> /dev/null || ((SECONDS >= end)); then
                stop_private_jack
                return 1
            fi
            sleep 0.1
        done
        return 0
    done
    echo "all of $prefix-1 to $prefix-4 are in use" > "$log"
    return 1
}

# stop_private_jack: ends the server start_private_jack started, if any, and lets its name go.
stop_private_jack()
{
    if [ -n "${jack_pid:-}" ]; then
        kill "$jack_pid" 2> /dev/null || true
        wait "$jack_pid" 2> /dev/null || true
        jack_pid=""
    fi
    if [ -n "${jack_lock_fd:-}" ]; then
        exec {jack_lock_fd}>&-
        jack_lock_fd=""
    fi
}
