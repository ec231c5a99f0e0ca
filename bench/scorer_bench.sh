#!/bin/sh
# Times ticket_scorer on three inputs of 5,000,000 tickets against a
# read-only floor (read() of 128 KiB blocks touching one byte in 64), in
# alternating runs pinned to one CPU, eleven of each, output to a file; the
# typical input once more with output to /dev/null, and with the portable
# path forced (bench/portable_scorer); checks that its output equals the
# fast-iostream baseline's on each input; times the two iostream baselines
# on the typical input; and measures the scorer's peak memory at two input
# sizes.
#   bench/scorer_bench.sh [TICKETS]    (default 5000000)
set -eu
cd "$(dirname "$0")/.."
tickets=${1:-5000000}
. bench/common.sh
cpu=$(last_cpu)

generate_shapes "$tickets"

# pinned IN OUT PROGRAM: eleven alternating runs of the floor and PROGRAM on
# IN, PROGRAM's output to OUT, as "FLOOR_STATS|PROGRAM_STATS" (best, median
# and worst in milliseconds).
pinned() {
    : >"$work/floor_times"
    : >"$work/our_times"
    for _ in 1 2 3 4 5 6 7 8 9 10 11; do
        timed 1 "$1" "$work/out" taskset -c "$cpu" "$bin/bench/read_floor" >>"$work/floor_times"
        timed 1 "$1" "$2" taskset -c "$cpu" "$3" >>"$work/our_times"
    done
    echo "$(stats <"$work/floor_times")|$(stats <"$work/our_times")"
}

# against_floor LABEL IN OUT PROGRAM [TARGET]: one line of pinned figures.
against_floor() {
    both=$(pinned "$2" "$3" "$4")
    floor=${both%|*} ours=${both#*|}
    target=${5:+; target at most ${5}x}
    printf '%-9s %3s MB  read floor %s  %s %s  %sx the floor (best %sx%s)\n' \
        "$1" "$(($(wc -c <"$2") / 1000000))" "$(spread "$floor")" "$(basename "$4")" "$(spread "$ours")" \
        "$(ratio "$(median "$ours")" "$(median "$floor")")" "$(ratio "$(best "$ours")" "$(best "$floor")")" "$target"
}

family=$(grep -m 1 '^cpu family' /proc/cpuinfo | sed 's/.*: //')
model=$(grep -m 1 '^model[[:space:]]' /proc/cpuinfo | sed 's/.*: //')
echo "tickets: $tickets (pinned to CPU $cpu: $(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'), family $family, model $model)"
echo "times: median (best-worst) of 11 runs; ratios: of the medians, and of the bests"
for shape in typical irregular wide; do
    "$bin/scorer/ticket_scorer" <"$work/$shape" >"$work/out.$shape"
    "$bin/bench/fast_iostream_scorer" <"$work/$shape" >"$work/out.reference"
    cmp "$work/out.$shape" "$work/out.reference"
    case $shape in
    typical) target=5.0 ;;
    irregular) target=6.0 ;;
    wide) target=7.5 ;;
    esac
    against_floor "$shape" "$work/$shape" "$work/out" "$bin/scorer/ticket_scorer" "$target"
done
against_floor "typical, output to /dev/null:" "$work/typical" /dev/null "$bin/scorer/ticket_scorer" 4.3
"$bin/bench/portable_scorer" <"$work/typical" | cmp - "$work/out.typical"
against_floor "typical, portable path forced:" "$work/typical" "$work/out" "$bin/bench/portable_scorer"
echo "outputs identical to the fast-iostream baseline's on all three inputs, and the portable path's on the typical"

ours=$(timed 5 "$work/typical" "$work/out" "$bin/scorer/ticket_scorer" | stats)
textbook=$(timed 5 "$work/typical" "$work/out" "$bin/bench/textbook_scorer" | stats)
fast=$(timed 5 "$work/typical" "$work/out" "$bin/bench/fast_iostream_scorer" | stats)
echo "typical input, unpinned, median (best-worst) of 5 runs:"
echo "ticket_scorer:        $(spread "$ours")"
echo "textbook baseline:    $(spread "$textbook")  ($(ratio "$(median "$textbook")" "$(median "$ours")")x slower than ticket_scorer; target 40x)"
echo "fast-iostream idiom:  $(spread "$fast")  ($(ratio "$(median "$fast")" "$(median "$ours")")x slower than ticket_scorer; target 6x)"

peak_kib() {
    "$bin/bench/generate_input" "$1" 2 >"$work/mem_input"
    /usr/bin/time -f %M -o "$work/mem" "$bin/scorer/ticket_scorer" <"$work/mem_input" >/dev/null
    cat "$work/mem"
}
small=$(peak_kib 1000)
large=$(peak_kib 10000000)
echo "peak resident memory: ${small} KiB at 1000 tickets, ${large} KiB at 10000000 tickets (target: within 1024 KiB, under 8192 KiB)"
