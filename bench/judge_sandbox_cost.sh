#!/bin/sh
# What the sandbox costs per case: judges 30 copies of the bundled cases
# (90 cases) with the optimised scorer, in the sandbox and with
# --no-sandbox, alternately, best of three, and prints the time per case.
#   bench/judge_sandbox_cost.sh   (after `cmake --workflow --preset release`)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/release"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for copy in $(seq 1 30); do
    for case_dir in "$root"/examples/cases/*/; do
        mkdir -p "$work/cases/$(basename "$case_dir")_$copy"
        cp "$case_dir/input" "$case_dir/solution" "$work/cases/$(basename "$case_dir")_$copy/"
    done
done
cases=$(find "$work/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)

# Seconds, with milliseconds, for one judging of every case.
judge_time() {
    start=$(date +%s%N)
    sh "$root/examples/judge.sh" "$@" -c "$bin/checker/answer_checker" "$bin/scorer/ticket_scorer" \
        "$work/cases" >/dev/null
    echo $((($(date +%s%N) - start) / 1000000))
}

best_sandbox=
best_plain=
for round in 1 2 3; do
    sandbox=$(judge_time)
    plain=$(judge_time --no-sandbox)
    [ -n "$best_sandbox" ] && [ "$best_sandbox" -le "$sandbox" ] || best_sandbox=$sandbox
    [ -n "$best_plain" ] && [ "$best_plain" -le "$plain" ] || best_plain=$plain
done
echo "cases:              $cases"
echo "with the sandbox:   $((best_sandbox / cases)) ms per case ($best_sandbox ms in all)"
echo "without it:         $((best_plain / cases)) ms per case ($best_plain ms in all)"
echo "cost of the sandbox: $(((best_sandbox - best_plain) / cases)) ms per case"
