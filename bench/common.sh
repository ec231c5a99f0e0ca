# Sourced by the benchmark scripts, from the project's top folder: builds the
# optimised tree, makes a scratch folder, and times commands.
cmake --workflow --preset release >/dev/null
bin=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed RUNS IN OUT COMMAND...: the wall time of each of RUNS runs, in
# seconds, one a line, with standard input from IN and standard output to
# OUT (both opened before the clock starts, by bench/wall_time).
timed() {
    runs=$1
    shift
    while [ "$runs" -gt 0 ]; do
        "$bin/bench/wall_time" "$@"
        runs=$((runs - 1))
    done
}

# stats: of the times in seconds on standard input, "BEST MEDIAN WORST" in
# milliseconds.
stats() {
    sort -n | awk '{ t[NR] = $1 * 1000 }
        END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; print t[1], m, t[NR] }'
}

# best STATS, median STATS: the first and the second of "BEST MEDIAN WORST".
best() { echo "$1" | awk '{ print $1 }'; }
median() { echo "$1" | awk '{ print $2 }'; }

# ms MILLISECONDS: to the precision the timer supports on such a run: tenths
# below 100 ms, whole milliseconds above.
ms() { awk -v t="$1" 'BEGIN { if (t < 100) printf "%.1f", t; else printf "%.0f", t }'; }

# spread "BEST MEDIAN WORST": "MEDIAN ms (BEST-WORST)".
spread() {
    # shellcheck disable=SC2086 # three numbers
    set -- $1
    echo "$(ms "$2") ms ($(ms "$1")-$(ms "$3"))"
}

# ratio A B: A / B to two significant figures.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        r = a / (b > 0.001 ? b : 0.001)
        if (r < 1) { printf "%.2f", r; exit }
        if (r < 10) { printf "%.1f", r; exit }
        unit = 10 ^ (int(log(r) / log(10)) - 1)
        printf "%.0f", int(r / unit + 0.5) * unit }'
}


# last_cpu: the highest-numbered CPU this process may run on (the last of
# its affinity list, as taskset or a container gives it), to pin runs to a
# CPU the benchmark was given.
last_cpu() {
    sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' '\n' | tail -n 1 | sed 's/.*-//'
}

# generate_shapes TICKETS: the typical, irregular and wide inputs in $work,
# written to disk before anything is timed (the kernel's write-back of half
# a gigabyte would slow whatever runs beside it).
generate_shapes() {
    "$bin/bench/generate_input" "$1" 1 >"$work/typical"
    "$bin/bench/generate_shaped_input" irregular "$1" 1 >"$work/irregular"
    "$bin/bench/generate_shaped_input" wide "$1" 1 >"$work/wide"
    sync "$work/typical" "$work/irregular" "$work/wide"
}
