#!/bin/sh
# What the sandbox costs per case: judges 30 copies of the bundled cases
# (90 cases) with the optimised scorer, in the sandbox and with
# --no-sandbox, alternately, five times each, and prints the time per case:
# the median with the range (best-worst) of the five.
#   bench/judge_sandbox_cost.sh
set -eu
cd "$(dirname "$0")/.."
. bench/common.sh
for copy in $(seq 1 30); do
    for case_dir in examples/cases/*/; do
        mkdir -p "$work/cases/$(basename "$case_dir")_$copy"
        cp "$case_dir/input" "$case_dir/solution" "$work/cases/$(basename "$case_dir")_$copy/"
    done
done
cases=$(find "$work/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)

# The seconds that one judging of every case takes.
judge_time() {
    timed 1 /dev/null "$work/table" sh examples/judge.sh "$@" --runner "$bin/examples/judge_runner" -c "$bin/checker/answer_checker" \
        "$bin/scorer/ticket_scorer" "$work/cases"
}

: >"$work/sandbox"
: >"$work/plain"
for _ in 1 2 3 4 5; do
    judge_time >>"$work/sandbox"
    judge_time --no-sandbox >>"$work/plain"
done
# Per case: the judging's times divided by the number of cases.
per_case() { awk -v n="$cases" '{ print $1 / n }' "$1" | stats; }
sandbox=$(per_case "$work/sandbox")
plain=$(per_case "$work/plain")
paste "$work/sandbox" "$work/plain" | awk -v n="$cases" '{ print ($1 - $2) / n }' | stats >"$work/cost"
echo "cases:               $cases; per case, median (best-worst) of 5 judgings"
echo "with the sandbox:    $(spread "$sandbox")"
echo "without it:          $(spread "$plain")"
echo "cost of the sandbox: $(spread "$(cat "$work/cost")")"
