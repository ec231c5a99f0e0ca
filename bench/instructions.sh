#!/bin/sh
# Counts the instructions that ticket_scorer executes per input byte on the
# three inputs of scorer_bench.sh (500,000 tickets each), under callgrind:
# a count that does not move with the machine's load, so that a change can
# be weighed against another build in one run. With SCORER, that build is
# counted too, and its ratio to this tree's printed; both must write the
# same bytes.
#   bench/instructions.sh [SCORER]
set -eu
cd "$(dirname "$0")/.."
tickets=500000
[ $# -le 1 ] || { echo "usage: bench/instructions.sh [SCORER]" >&2; exit 2; }
command -v valgrind >/dev/null 2>&1 || { echo "bench/instructions.sh: needs valgrind" >&2; exit 2; }
. bench/common.sh
ours=$bin/scorer/ticket_scorer
other=${1:-}

generate_shapes "$tickets"

# instructions PROGRAM INPUT: the instructions PROGRAM executes on INPUT,
# its output to a file, as callgrind counts them.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" <"$2" >"$work/output" 2>/dev/null
    sed -n 's/^summary: *//p' "$work/callgrind.out"
}

# per_byte COUNT BYTES: to two decimals.
per_byte() { awk -v c="$1" -v b="$2" 'BEGIN { printf "%.2f", c / b }'; }

echo "tickets: $tickets; instructions per input byte, by callgrind"
for shape in typical irregular wide; do
    bytes=$(wc -c <"$work/$shape")
    count=$(instructions "$ours" "$work/$shape")
    line=$(printf '%-9s %6.2f MB  this tree %s (%s M)' "$shape" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" \
        "$(per_byte "$count" "$bytes")" "$(awk -v c="$count" 'BEGIN { printf "%.2f", c / 1e6 }')")
    if [ -n "$other" ]; then
        mv "$work/output" "$work/expected"
        other_count=$(instructions "$other" "$work/$shape")
        cmp -s "$work/output" "$work/expected" || { echo "$other writes other bytes than this tree on $shape" >&2; exit 1; }
        line="$line  $(basename "$other") $(per_byte "$other_count" "$bytes")  (this tree $(ratio "$count" "$other_count")x)"
    fi
    echo "$line"
done
