#!/bin/bash
# Both programs and the judge on large inputs under 64 MiB: the scorer on
# 10,000,000 tickets (under a 64 MiB address-space limit), its output judged
# by the checker against the textbook scorer's ("10"); the same scorer
# judged by the judge in the sandbox under -m 64, the judge's own peak
# memory staying under 16 MiB; and the checker and the judge on files
# whose first line is 100,000,000 bytes long, the judge itself under the
# 64 MiB address-space limit.
#   large_judging.sh BIN_DIR
# The judge is $TICKET_JUDGE, else BIN_DIR's; where none was built (no
# libseccomp), the judgings are skipped.
set -euo pipefail
bin=$1
judge=${TICKET_JUDGE:-$bin/judge/ticket_judge}
have_judge=yes
[ -x "$judge" ] || {
    have_judge=no
    echo "skipped the judgings: no judge at $judge"
}
# The scratch folder and a process's own peak memory, as the ship tests
# have them.
. "$(dirname "$0")/../ship/checks.sh"
limited() { (ulimit -v 65536 && exec "$@"); }
# The judge's results folders are made here.
chmod 711 "$work"
mkdir -m 755 "$work/tmp"
export TMPDIR="$work/tmp"
seven=$(printf '7%.0s' $(seq 49))

"$bin/bench/generate_input" 10000000 5 >"$work/input"
limited "$bin/scorer/ticket_scorer" <"$work/input" >"$work/output"
"$bin/bench/textbook_scorer" <"$work/input" >"$work/solution"
[ "$(wc -l <"$work/output")" -eq 10000000 ]
limited "$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" |
    "$bin/tests/line_tail_check" 10000002 "Correct solution "

# The same case judged: the scorer in the sandbox, its output compared as
# it is read. The judge's peak (its VmHWM) is read until it exits.
judge_ten_million() {
    mkdir -p "$work/cases/ten_million"
    mv "$work/input" "$work/solution" "$work/cases/ten_million/"
    "$judge" -m 64 -t 300 -o 512 -d "$work/results" "$bin/scorer/ticket_scorer" "$work/cases" >"$work/table" 2>&1 &
    own_peak_kib "$!" >"$work/peak"
    peak=$(cat "$work/peak")
    if [ "$status" -ne 0 ] || ! grep -Eq '^ten_million +Correct solution +10 ' "$work/table"; then
        echo "the judge on 10,000,000 tickets: exit $status"
        cat "$work/table"
        exit 1
    fi
    [ "$peak" -lt 16384 ] || {
        echo "the judge's own peak memory on 10,000,000 tickets: $peak KiB"
        exit 1
    }
    rm -r "$work/cases" "$work/results"
}
[ "$have_judge" = no ] || judge_ten_million
rm -f "$work/input" "$work/output" "$work/solution"

printf '1 2 3 4 5 6 4 5 6 7 8 9 10 11 12 13 14 15 2\n' >"$work/input"
head -c 100000000 /dev/zero | tr '\0' 7 >"$work/long"
{ cat "$work/long"; printf '\nlast\n'; } >"$work/output"
{ cat "$work/long"; printf '\r\nlast\n'; } >"$work/solution"
limited "$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" >"$work/report"
printf '1) "%s"  "%s"\n2) "last"  "last"\n10\nCorrect solution \n' "$seven" "$seven" | cmp - "$work/report"

# The same files judged, the program (without the sandbox, which would not
# show it the output) writing the output, the judge under 64 MiB of
# address space: the same report in its results folder.
[ "$have_judge" = yes ] || exit 0
mkdir -p "$work/cases/long_line"
mv "$work/input" "$work/solution" "$work/cases/long_line/"
printf '#!/bin/sh\nexec cat "%s"\n' "$work/output" >"$work/write_output"
chmod +x "$work/write_output"
status=0
limited "$judge" --no-sandbox -m 0 -t 60 -o 256 -d "$work/results" "$work/write_output" "$work/cases" >"$work/table" 2>&1 ||
    status=$?
if [ "$status" -ne 0 ] || ! grep -Eq '^long_line +Correct solution +10 ' "$work/table"; then
    echo "the judge on a line of 100,000,000 bytes: exit $status"
    cat "$work/table"
    exit 1
fi
printf '1) "%s"  "%s"\n2) "last"  "last"\n10\nCorrect solution \n' "$seven" "$seven" |
    cmp - "$work/results/long_line/report"
