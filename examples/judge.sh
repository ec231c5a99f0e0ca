#!/bin/sh
# judge.sh [-t SECONDS] [-c CHECKER] PROGRAM CASES_DIR
#
# Runs PROGRAM on every test case under CASES_DIR (a directory per case,
# holding `input` and the reference `solution`), each with a time limit,
# saves its output beside the case as `output`, judges it with
# answer_checker, and prints a table of case, verdict and score, then the
# total. The exit status is 0 when every case scored 10, else 1.
set -eu

usage() {
    echo "usage: judge.sh [-t SECONDS] [-c CHECKER] PROGRAM CASES_DIR" >&2
    exit 2
}

seconds=10
checker=answer_checker
while getopts t:c: option; do
    case $option in
    t) seconds=$OPTARG ;;
    c) checker=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ "$#" -eq 2 ] || usage
program=$1
cases=$2

total=0
possible=0
printf '%-24s %-18s %s\n' "test" "verdict" "score"
for case_dir in "$cases"/*/; do
    [ -f "$case_dir/input" ] || continue
    name=$(basename "$case_dir")
    output="$case_dir/output"
    if timeout "$seconds" "$program" <"$case_dir/input" >"$output" 2>/dev/null; then
        report=$("$checker" "$case_dir/input" "$output" "$case_dir/solution")
        # The score is the next-to-last line, the verdict the last.
        score=$(printf '%s\n' "$report" | tail -n 2 | head -n 1)
        verdict=$(printf '%s\n' "$report" | tail -n 1 | sed 's/ *$//')
    else
        status=$?
        score=0
        if [ "$status" -eq 124 ]; then verdict="Time limit"; else verdict="Run error ($status)"; fi
    fi
    case $score in
    '' | *[!0-9]*) score=0 ;;
    esac
    printf '%-24s %-18s %s\n' "$name" "$verdict" "$score"
    total=$((total + score))
    possible=$((possible + 10))
done
printf '%-24s %-18s %s\n' "total" "" "$total/$possible"
[ "$total" -eq "$possible" ]
