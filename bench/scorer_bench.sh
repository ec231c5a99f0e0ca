#!/bin/sh
# Times ticket_scorer against two iostream baselines on one generated input,
# checks that all three write the same bytes, and measures the scorer's peak
# memory at two input sizes.
#   bench/scorer_bench.sh [TICKETS]    (default 5000000)
set -eu
cd "$(dirname "$0")/.."
tickets=${1:-5000000}
cmake --workflow --preset release >/dev/null
bin=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/bench/generate_input" "$tickets" 1 >"$work/input"

# Best wall time of three runs, in seconds.
best_time() {
    best=
    for _ in 1 2 3; do
        /usr/bin/time -f %e -o "$work/time" "$@" <"$work/input" >"$work/out.$(basename "$1")"
        t=$(cat "$work/time")
        best=$(echo "$t ${best:-$t}" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best"
}

ours=$(best_time "$bin/scorer/ticket_scorer")
textbook=$(best_time "$bin/bench/textbook_scorer")
fast=$(best_time "$bin/bench/fast_iostream_scorer")

cmp "$work/out.ticket_scorer" "$work/out.textbook_scorer"
cmp "$work/out.ticket_scorer" "$work/out.fast_iostream_scorer"
echo "outputs identical ($(wc -l <"$work/out.ticket_scorer") lines)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / (b > 0.001 ? b : 0.001) }'; }
echo "tickets: $tickets"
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
