#!/bin/bash
# Both programs on large inputs under a 64 MiB address-space limit: the
# scorer on 10,000,000 tickets, judged by the checker against the textbook
# scorer's output ("10"); the checker on files whose first line is
# 100,000,000 bytes long.
#   large_judging.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limited() { (ulimit -v 65536 && exec "$@"); }

"$bin/bench/generate_input" 10000000 5 >"$work/input"
limited "$bin/scorer/ticket_scorer" <"$work/input" >"$work/output"
"$bin/bench/textbook_scorer" <"$work/input" >"$work/solution"
[ "$(wc -l <"$work/output")" -eq 10000000 ]
limited "$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" |
    "$bin/tests/line_tail_check" 10000002 "Correct solution "

printf '1 2 3 4 5 6 4 5 6 7 8 9 10 11 12 13 14 15 2\n' >"$work/input"
head -c 100000000 /dev/zero | tr '\0' 7 >"$work/long"
{ cat "$work/long"; printf '\nlast\n'; } >"$work/output"
{ cat "$work/long"; printf '\r\nlast\n'; } >"$work/solution"
limited "$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" >"$work/report"
seven=$(printf '7%.0s' $(seq 49))
printf '1) "%s"  "%s"\n2) "last"  "last"\n10\nCorrect solution \n' "$seven" "$seven" | cmp - "$work/report"
