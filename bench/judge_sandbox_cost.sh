#!/bin/sh
# What a judging costs: judges 30 copies of the bundled cases (90 cases)
# with the optimised scorer, in rounds (5 unless BENCH_ROUNDS says), each
# round one judging of each kind below, one after the other, in the
# opposite order every other round, so that a slow spell of a busy machine
# falls on every kind alike; each figure is the median (best-worst) of the
# rounds.
#   BENCH_ROUNDS=9 bench/judge_sandbox_cost.sh
#
# The kinds: ticket_judge on the 90 cases in the sandbox; the shell judge
# it replaced (examples/judge.sh of commit daaf94f, with that tree's runner
# and checker, built once into ${XDG_CACHE_HOME:-~/.cache}/ticket-bench/)
# on a copy of them, with the same limits; ticket_judge on three of them
# (one of each bundled case); ticket_judge on the 90 with --no-sandbox.
# Per case: a judging's time over its number of cases. ticket_judge against
# the shell judge: the ratio of their times in each round.
#
# Start-up: a judging's time is a fixed part plus a part per case, T(n) =
# S + n c. Each round's judgings of 3 and of 90 of the same cases give
# c = (T(90) - T(3)) / 87 and S = T(3) - 3 c. S is everything that does
# not grow with the cases: the start before the first case (checks, the
# sandbox's trial start) and the little after the last (the total line, the
# exit), so the start-up alone is at most S. The three cases are one of each
# kind, so that 3 c is what those three cost among the 90.
#
# Every judging's table and standard error go to files; a judging whose exit
# status is not 0, or whose table has not every case "Correct solution",
# stops the benchmark with them shown, so a broken judging never counts as
# fast. Each judging writes its results into a new folder (the shell judge
# into its cases' folders, emptied of the last results beforehand).
set -eu
cd "$(dirname "$0")/.."
rounds=${BENCH_ROUNDS:-5}
case $rounds in
'' | *[!0-9]* | 0) echo "bench/judge_sandbox_cost.sh: BENCH_ROUNDS is not a count of rounds: '$rounds'" >&2; exit 2 ;;
esac
. bench/common.sh
top=$(pwd)
judge=$top/$bin/judge/ticket_judge
scorer=$top/$bin/scorer/ticket_scorer
[ -x "$judge" ] || { echo "bench/judge_sandbox_cost.sh: $judge was not built (is libseccomp-dev installed?)" >&2; exit 2; }

# The shell judge as of commit daaf94f, its tree taken out of git (no work
# tree of the repository made) and built once; the file "built" marks a
# finished build.
old_commit=daaf94f
old_tree=${XDG_CACHE_HOME:-$HOME/.cache}/ticket-bench/$old_commit
if [ ! -f "$old_tree/built" ]; then
    git cat-file -e "$old_commit^{commit}" ||
        { echo "bench/judge_sandbox_cost.sh: no commit $old_commit in this repository" >&2; exit 2; }
    echo "building the shell judge of $old_commit in $old_tree" >&2
    rm -rf "$old_tree"
    mkdir -p "$old_tree/src"
    git archive "$old_commit" | tar -x -C "$old_tree/src"
    if ! { cmake -S "$old_tree/src" -B "$old_tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
        cmake --build "$old_tree/build"; } >"$old_tree/build.log" 2>&1; then
        tail -n 20 "$old_tree/build.log" >&2
        echo "bench/judge_sandbox_cost.sh: the build of $old_commit failed (log: $old_tree/build.log)" >&2
        exit 2
    fi
    : >"$old_tree/built"
fi
old_judge=$old_tree/src/examples/judge.sh
old_runner=$old_tree/build/examples/judge_runner
old_checker=$old_tree/build/checker/answer_checker

# copy_cases FOLDER COPIES: COPIES copies of each bundled case in FOLDER.
copy_cases() {
    for copy in $(seq 1 "$2"); do
        for case_dir in examples/cases/*/; do
            mkdir -p "$1/$(basename "$case_dir")_$copy"
            cp "$case_dir/input" "$case_dir/solution" "$1/$(basename "$case_dir")_$copy/"
        done
    done
}
copy_cases "$work/cases" 30
copy_cases "$work/old_cases" 30
copy_cases "$work/three" 1
cases=$(find "$work/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)
few=$(find "$work/three" -mindepth 1 -maxdepth 1 -type d | wc -l)

# The same limits for both judges: 10 s of CPU time and of wall clock,
# 256 MiB of memory, 64 MiB of output, 64 processes.
old_limits="-t 10 -m 256 -o 64 -p 64"
new_limits="-t 10 -w 10 -m 256 -o 64 -p 64"

# judging KIND: one judging of KIND (old, new, few or plain), timed; its
# seconds are added to $work/KIND.
judging() {
    kind=$1
    results=$work/results.$kind
    rm -rf "$results"
    rm -f "$work"/old_cases/*/output "$work"/old_cases/*/errors "$work"/old_cases/*/report
    # shellcheck disable=SC2086 # the limits are words
    case $kind in
    old) set -- "$cases" sh "$old_judge" $old_limits --runner "$old_runner" -c "$old_checker" "$scorer" "$work/old_cases" ;;
    new) set -- "$cases" "$judge" $new_limits -d "$results" "$scorer" "$work/cases" ;;
    few) set -- "$few" "$judge" $new_limits -d "$results" "$scorer" "$work/three" ;;
    plain) set -- "$cases" "$judge" $new_limits --no-sandbox -d "$results" "$scorer" "$work/cases" ;;
    esac
    expected=$1
    shift
    status=0
    timed 1 /dev/null "$work/$kind.table" "$@" >"$work/took" 2>"$work/$kind.errors" || status=$?
    correct=$(grep -c ' Correct solution ' "$work/$kind.table" || true)
    if [ "$status" -ne 0 ] || [ "$correct" -ne "$expected" ]; then
        cat "$work/$kind.table" "$work/$kind.errors" >&2
        echo "bench/judge_sandbox_cost.sh: the judging '$kind' failed ($correct of $expected cases correct): $*" >&2
        exit 1
    fi
    cat "$work/took" >>"$work/$kind"
}

# One judging of each kind first, not counted: the programs and the cases
# read into memory, and every kind seen to work before anything is timed.
kinds="old new few plain"
for kind in $kinds; do
    judging "$kind"
    : >"$work/$kind"
done
reversed=$(echo "$kinds" | tr ' ' '\n' | tac | tr '\n' ' ')
round=1
while [ "$round" -le "$rounds" ]; do
    order=$kinds
    [ $((round % 2)) -eq 1 ] || order=$reversed
    for kind in $order; do judging "$kind"; done
    round=$((round + 1))
done

# per_case KIND: "BEST MEDIAN WORST" of KIND's times per case, in ms.
per_case() { awk -v n="$cases" '{ print $1 / n }' "$work/$1" | stats; }
# rounds_of KIND KIND AWK: "BEST MEDIAN WORST" of the rounds' figures that
# AWK computes (in seconds) from the two kinds' times ($1 and $2), in ms.
rounds_of() { paste "$work/$1" "$work/$2" | awk -v n="$cases" -v k="$few" "{ print $3 }" | stats; }
new=$(per_case new)
old=$(per_case old)
plain=$(per_case plain)
# shellcheck disable=SC2016 # awk's fields, not the shell's
{
    # The ratios as thousandths, which stats turns back into ratios.
    shares=$(rounds_of new old '$1 / $2 / 1000')
    further=$(rounds_of few new '($2 - $1) / (n - k)')
    start=$(rounds_of few new '$1 - k * ($2 - $1) / (n - k)')
    cost=$(rounds_of new plain '($1 - $2) / n')
}
few_time=$(awk '{ print $1 }' "$work/few" | stats)
# share "BEST MEDIAN WORST": the ratios as "MEDIAN (BEST-WORST)".
share() {
    # shellcheck disable=SC2086 # three numbers
    set -- $1
    awk -v b="$1" -v m="$2" -v w="$3" 'BEGIN { printf "%.2f (%.2f-%.2f)", m, b, w }'
}
echo "cases: $cases (30 copies of the bundled ones); $rounds rounds; median (best-worst) of the rounds"
echo "per case, in the sandbox:"
printf '  %-28s %s\n' "judge.sh of $old_commit:" "$(spread "$old")" \
    "ticket_judge:" "$(spread "$new")" \
    "ticket_judge/judge.sh:" "$(share "$shares") round by round (target: at most 0.50)"
echo "start-up before the first case: $(spread "$start") (target: under 20 ms)"
echo "  (a judging of $few cases, $(spread "$few_time"), less $few times a further case's $(spread "$further"))"
echo "per case, ticket_judge --no-sandbox: $(spread "$plain")"
echo "cost of the sandbox per case:        $(spread "$cost")"
