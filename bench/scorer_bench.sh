#!/bin/sh
# Times ticket_scorer on three inputs of 5,000,000 tickets against a
# read-only floor (read() of 128 KiB blocks touching one byte in 64), in
# alternating runs pinned to one CPU, best of eleven, output to a file; checks
# that its output equals the fast-iostream baseline's on each input; times
# the two iostream baselines on the typical input; and measures the
# scorer's peak memory at two input sizes.
#   bench/scorer_bench.sh [TICKETS]    (default 5000000)
set -eu
cd "$(dirname "$0")/.."
tickets=${1:-5000000}
. bench/common.sh
cpu=$(($(nproc) - 1))

"$bin/bench/generate_input" "$tickets" 1 >"$work/typical"
"$bin/bench/generate_shaped_input" irregular "$tickets" 1 >"$work/irregular"
"$bin/bench/generate_shaped_input" wide "$tickets" 1 >"$work/wide"

# pinned_best IN: the best of eleven alternating runs of the floor and the
# scorer on IN, as "FLOOR SCORER" in seconds.
pinned_best() {
    best_floor= best_ours=
    for _ in 1 2 3 4 5 6 7 8 9 10 11; do
        t=$("$bin/bench/wall_time" "$1" "$work/out" taskset -c "$cpu" "$bin/bench/read_floor")
        best_floor=$(echo "$t ${best_floor:-9999}" | awk '{print ($1 < $2) ? $1 : $2}')
        t=$("$bin/bench/wall_time" "$1" "$work/out" taskset -c "$cpu" "$bin/scorer/ticket_scorer")
        best_ours=$(echo "$t ${best_ours:-9999}" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best_floor $best_ours"
}

echo "tickets: $tickets (pinned to CPU $cpu)"
for shape in typical irregular wide; do
    "$bin/scorer/ticket_scorer" <"$work/$shape" >"$work/out.$shape"
    "$bin/bench/fast_iostream_scorer" <"$work/$shape" >"$work/out.reference"
    cmp "$work/out.$shape" "$work/out.reference"
    case $shape in
    typical) target=6.5 ;;
    irregular) target=7 ;;
    wide) target=9 ;;
    esac
    set -- $(pinned_best "$work/$shape")
    printf '%-10s %4s MB  read floor %s s  ticket_scorer %s s  %5sx the floor (target at most %sx)\n' \
        "$shape" "$(($(wc -c <"$work/$shape") / 1000000))" "$1" "$2" "$(ratio "$2" "$1")" "$target"
done
echo "outputs identical to the fast-iostream baseline's on all three inputs"

ours=$(best_time "$work/typical" "$work/out" "$bin/scorer/ticket_scorer")
textbook=$(best_time "$work/typical" "$work/out" "$bin/bench/textbook_scorer")
fast=$(best_time "$work/typical" "$work/out" "$bin/bench/fast_iostream_scorer")
echo "typical input, unpinned:"
echo "ticket_scorer:        ${ours} s"
echo "textbook baseline:    ${textbook} s  ($(ratio "$textbook" "$ours")x slower than ticket_scorer; target 40x)"
echo "fast-iostream idiom:  ${fast} s  ($(ratio "$fast" "$ours")x slower than ticket_scorer; target 6x)"

peak_kib() {
    "$bin/bench/generate_input" "$1" 2 >"$work/mem_input"
    /usr/bin/time -f %M -o "$work/mem" "$bin/scorer/ticket_scorer" <"$work/mem_input" >/dev/null
    cat "$work/mem"
}
small=$(peak_kib 1000)
large=$(peak_kib 10000000)
echo "peak resident memory: ${small} KiB at 1000 tickets, ${large} KiB at 10000000 tickets (target: within 1024 KiB, under 8192 KiB)"
