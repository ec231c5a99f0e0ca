#!/bin/sh
# Times other builds of the scorer against this tree's on the three inputs
# of scorer_bench.sh, in turns pinned to one CPU (each program once a
# round, fifteen rounds), output to a file and to /dev/null, with the
# median of the rounds' ratios of this tree's time to each other build's
# (below 1.00: this tree is faster); checks that every program writes the
# same bytes. For a change's speed against the
# commit before it, in one run:
#   git worktree add /tmp/before HEAD~1 && cmake -S /tmp/before -B /tmp/before/build \
#     -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF && cmake --build /tmp/before/build
#   bench/compare_scorers.sh /tmp/before/build/scorer/ticket_scorer
#   bench/compare_scorers.sh [-n TICKETS] SCORER...   (default 5000000)
set -eu
cd "$(dirname "$0")/.."
tickets=5000000
if [ "${1:-}" = -n ]; then
    tickets=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: bench/compare_scorers.sh [-n TICKETS] SCORER..." >&2; exit 2; }
. bench/common.sh
cpu=$(last_cpu)
rounds=15

generate_shapes "$tickets"

ours=$(pwd)/$bin/scorer/ticket_scorer
echo "tickets: $tickets (pinned to CPU $cpu: $(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'))"
echo "times: median (best-worst) of $rounds rounds; this tree's ticket_scorer last; then the median of the"
echo "rounds' ratios of this tree's time to each other program's"
for shape in typical irregular wide; do
    "$ours" <"$work/$shape" >"$work/expected"
    for program in "$@"; do "$program" <"$work/$shape" | cmp - "$work/expected"; done
    for out in "$work/out" /dev/null; do
        n=0
        for program in "$@" "$ours"; do : >"$work/times.$n"; n=$((n + 1)); done
        round=0
        while [ $round -lt $rounds ]; do
            n=0
            for program in "$@" "$ours"; do
                timed 1 "$work/$shape" "$out" taskset -c "$cpu" "$program" >>"$work/times.$n"
                n=$((n + 1))
            done
            round=$((round + 1))
        done
        [ "$out" = /dev/null ] && to=/dev/null || to=file
        line=$(printf '%-9s to %-9s' "$shape" "$to")
        n=0
        for program in "$@" "$ours"; do
            line="$line  $(spread "$(stats <"$work/times.$n")")"
            n=$((n + 1))
        done
        # This tree's time over each other program's, round by round (the
        # two ran one after the other), and the median of those ratios.
        n=0
        for program in "$@"; do
            line="$line  this tree/$(basename "$program") $(paste "$work/times.$#" "$work/times.$n" |
                awk '{ print $1 / $2 }' | sort -n | awk '{ r[NR] = $1 }
                    END { printf "%.3f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')"
            n=$((n + 1))
        done
        echo "$line"
    done
done
echo "outputs identical on all three inputs"
