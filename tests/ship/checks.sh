# Sourced by the ship tests: a scratch folder of the test's own, `work`,
# removed when it exits; failures counted (the test ends with
# `[ "$failures" -eq 0 ]`); and a script's own peak memory.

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
