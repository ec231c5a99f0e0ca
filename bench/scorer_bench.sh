#!/bin/sh
# Times ticket_scorer against two iostream baselines on one generated input,
# checks that all three write the same bytes, and measures the scorer's peak
# memory at two input sizes.
#   bench/scorer_bench.sh [TICKETS]    (default 5000000)
set -eu
cd "$(dirname "$0")/.."
tickets=${1:-5000000}
. bench/common.sh

"$bin/bench/generate_input" "$tickets" 1 >"$work/input"

ours=$(best_time "$work/input" "$work/out.ticket_scorer" "$bin/scorer/ticket_scorer")
textbook=$(best_time "$work/input" "$work/out.textbook_scorer" "$bin/bench/textbook_scorer")
fast=$(best_time "$work/input" "$work/out.fast_iostream_scorer" "$bin/bench/fast_iostream_scorer")

cmp "$work/out.ticket_scorer" "$work/out.textbook_scorer"
cmp "$work/out.ticket_scorer" "$work/out.fast_iostream_scorer"
echo "outputs identical ($(wc -l <"$work/out.ticket_scorer") lines)"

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
