#!/bin/sh
# Times answer_checker on 5,000,000-line output and solution files against a
# floor that only writes the same report, one write call per line, and a
# textbook checker; checks the reports are identical; measures the checker's
# peak memory on small files and on files whose first line is 100,000,000
# bytes long.
#   bench/checker_bench.sh [LINES]    (default 5000000)
set -eu
cd "$(dirname "$0")/.."
lines=${1:-5000000}
. bench/common.sh

"$bin/bench/generate_input" "$lines" 3 >"$work/input"
"$bin/scorer/ticket_scorer" <"$work/input" >"$work/output"
"$bin/bench/textbook_scorer" <"$work/input" >"$work/solution"
"$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" >"$work/report"
tail -n 2 "$work/report" | head -n 1 | grep -qx 10


ours=$(timed 5 /dev/null "$work/out" "$bin/checker/answer_checker" "$work/input" "$work/output" "$work/solution" | stats)
head -n "$lines" "$work/report" >"$work/report_lines"
floor=$(timed 5 /dev/null "$work/out" "$bin/bench/report_floor" "$work/report_lines" | stats)
cmp "$work/out" "$work/report_lines"
textbook=$(timed 5 /dev/null "$work/out" "$bin/bench/textbook_checker" "$work/input" "$work/output" "$work/solution" | stats)
cmp "$work/out" "$work/report"
echo "reports identical ($lines lines); times: median (best-worst) of 5 runs"

echo "answer_checker:    $(spread "$ours")"
echo "report floor:      $(spread "$floor")  (answer_checker takes $(ratio "$(median "$ours")" "$(median "$floor")")x the floor; target at most 1.15x)"
echo "textbook checker:  $(spread "$textbook")  ($(ratio "$(median "$textbook")" "$(median "$ours")")x slower than answer_checker; target above 1x)"

# A line of 1,000,000,000 bytes without a line feed: as the output file
# against a short solution line (passed to its end, as a line before the
# last is), and as both files, equal; against `wc -l` on the same file.
head -c 1000000000 /dev/zero | tr '\0' 7 >"$work/giant"
cp "$work/giant" "$work/giant_copy"
printf '1 2 3 4 5 6 4 5 6 7 8 9 10 11 12 13 14 15 2\n' >"$work/two_lines"
printf '1 1 3\n2\n' >"$work/short"
wc_l=$(timed 5 "$work/giant" /dev/null wc -l | stats)
against_short=$(timed 5 /dev/null "$work/out" "$bin/checker/answer_checker" "$work/two_lines" "$work/giant" \
    "$work/short" | stats)
both=$(timed 5 /dev/null "$work/out" "$bin/checker/answer_checker" "$work/two_lines" "$work/giant" \
    "$work/giant_copy" | stats)
echo "a 1 GB line: wc -l $(spread "$wc_l");" \
    "answer_checker against a short line $(spread "$against_short") ($(ratio "$(median "$against_short")" "$(median "$wc_l")")x wc -l)," \
    "as both files $(spread "$both") ($(ratio "$(median "$both")" "$(median "$wc_l")")x; target at most 2x)"
rm -f "$work/giant" "$work/giant_copy"

peak_kib() {
    /usr/bin/time -f %M -o "$work/mem" "$bin/checker/answer_checker" "$@" >/dev/null
    cat "$work/mem"
}
"$bin/bench/generate_input" 1000 4 >"$work/small_input"
"$bin/scorer/ticket_scorer" <"$work/small_input" >"$work/small_output"
small=$(peak_kib "$work/small_input" "$work/small_output" "$work/small_output")
head -c 100000000 /dev/zero | tr '\0' 7 >"$work/long_line"
cp "$work/long_line" "$work/long_line_copy"
long=$(peak_kib "$work/small_input" "$work/long_line" "$work/long_line_copy")
echo "peak resident memory: ${small} KiB on 1000-line files, ${long} KiB with a 100000000-byte first line (target: within 1024 KiB)"
