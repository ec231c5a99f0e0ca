# Sourced by the ship tests: a scratch folder of the test's own, `work`,
# removed when it exits; failures counted (the test ends with
# `[ "$failures" -eq 0 ]`); a script's own peak memory; and the test's own
# processes left running, found by their binaries.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# own_peak_kib PID: waits until process PID (a child of the caller) ends,
# reading its peak resident memory (VmHWM) as it runs, and prints the
# highest in KiB; sets `status` to its exit status.
own_peak_kib() {
    peak=0
    while kill -0 "$1" 2>/dev/null; do
        now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true)
        [ -z "$now" ] || [ "$now" -le "$peak" ] || peak=$now
        sleep 0.2
    done
    status=0
    wait "$1" || status=$?
    echo "$peak"
}

# running_built DIR: the process ids of every process that runs one of the
# test's own binaries, the names in $built in DIR, whose sizes are in
# $built_sizes: an executable of the same size as one of them, then of the
# same bytes (each binary holds an identifier of the test's run, so no
# other process can match).
running_built() {
    for exe in /proc/[0-9]*/exe; do
        size=$(stat -L -c %s "$exe" 2>/dev/null) || continue
        case " $built_sizes " in
        *" $size "*) ;;
        *) continue ;;
        esac
        for name in $built; do
            if cmp -s "$exe" "$1/$name" 2>/dev/null; then
                pid=${exe#/proc/}
                echo "${pid%/exe}"
            fi
        done
    done
}

# no_leftovers NAME: after NAME's run, no process of the test's own binaries
# (`leftovers`, which the test defines) may be left (the sandbox's
# processes may take a moment to be reaped); any that is, is named and
# killed.
no_leftovers() {
    tries=0
    while [ -n "$(leftovers)" ] && [ "$tries" -lt 20 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    left=$(leftovers)
    if [ -n "$left" ]; then
        fail "$1 left processes running:"
        ps -o pid,user,args -p "$(echo "$left" | tr '\n' ',' | sed 's/,$//')" || true
        # shellcheck disable=SC2086 # a list of this run's process ids
        kill -KILL $left 2>/dev/null || true
    fi
}
