#!/bin/sh
# The judge on the bundled cases, in a folder whose name has blanks: the
# scorer itself scores 10 everywhere, in the sandbox, and its results folder
# holds each case's output (the solution), errors, report and meta; a
# program that gets draw 3 wrong scores 0 on exactly the cases that have a
# draw 3 entry (run with --no-sandbox, as it calls the scorer from the
# build tree, which the sandbox does not show). The cases folder is never
# written.
#   judge_example.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER
# The judge is $TICKET_JUDGE, else ticket_judge on PATH.
set -eu
examples=$1 scorer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") checker=$3
judge=${TICKET_JUDGE:-ticket_judge}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The results folders the judge makes for itself are made here.
chmod 711 "$work"
mkdir -m 755 "$work/tmp"
TMPDIR="$work/tmp"
export TMPDIR
cases="$work/cases with blanks"
cp -R "$examples/cases" "$cases"
snapshot() {
    (cd "$cases" && find . -printf '%y %m %p\n' | sort && find . -type f -exec cksum {} + | sort)
}
snapshot >"$work/before"
# The total line: the score, then the slowest case and the peak memory.
total_line() { # SCORE/POSSIBLE
    printf '^total +%s  slowest: .+ \\([0-9]+ ms CPU\\); peak memory: [0-9]+\\.[0-9] MiB \\(.+\\)$' "$1"
}

# No memory limit: a sanitizer build reserves far more address space than
# any limit a real submission would get; and no leak check, which needs
# ptrace, refused in the sandbox.
"$judge" -m 0 -e ASAN_OPTIONS=detect_leaks=0 "$scorer" "$cases" >"$work/right"
grep -Eq "$(total_line 30/30)" "$work/right" || { cat "$work/right"; exit 1; }
grep -q 'no sandbox' "$work/right" && { echo "sandboxed run claims no sandbox"; exit 1; }
results=$(sed -n '1s/^results: //p' "$work/right")
for case_dir in "$cases"/*/; do
    name=$(basename "$case_dir")
    cmp -s "$results/$name/output" "$case_dir/solution" ||
        { echo "$name: the results folder's output is not the solution"; ls -l "$results/$name"; exit 1; }
    "$checker" "$case_dir/input" "$results/$name/output" "$case_dir/solution" | cmp -s - "$results/$name/report" ||
        { echo "$name: the results folder's report is not the checker's"; exit 1; }
    [ -f "$results/$name/errors" ] && grep -q '^time:' "$results/$name/meta" ||
        { echo "$name: no errors or meta in the results folder"; exit 1; }
done

# The process limit counts the sandbox's own processes, not those that the
# user it runs as (its own for root, else the caller) has elsewhere: with
# more of them about than the limit, the scorer still runs.
sleepers=
for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- sleep 60 &
    else
        sleep 60 &
    fi
    sleepers="$sleepers $!"
done
status=0
"$judge" -m 0 -e ASAN_OPTIONS=detect_leaks=0 -p 8 "$scorer" "$cases" >"$work/crowded" || status=$?
# shellcheck disable=SC2086 # a list of process ids
kill $sleepers
grep -Eq "$(total_line 30/30)" "$work/crowded" ||
    { echo "with the sandbox's user busy elsewhere (exit $status):"; cat "$work/crowded"; exit 1; }

cat >"$work/wrong scorer" <<WRONG
#!/bin/sh
"$scorer" | sed 's/ 3 6\$/ 3 5/'
WRONG
chmod +x "$work/wrong scorer"
status=0
"$judge" --no-sandbox -m 0 -d "$work/wrong results" "$work/wrong scorer" "$cases" >"$work/wrong" || status=$?
[ "$status" -eq 1 ] || { echo "the judge exited with $status for a wrong program"; cat "$work/wrong"; exit 1; }
for expected in "results: $work/wrong results" 'limits: .*; no sandbox: the program runs as .*' \
    'worked +Wrogn output +0 .*' '    [0-9]+ of [0-9]+ lines differ; first: .* \*\*\*' \
    'repeated_numbers +Wrogn output +0 .*' 'random_100 +Correct solution +10 .*'; do
    grep -Eq "^$expected\$" "$work/wrong" || { echo "missing: $expected"; cat "$work/wrong"; exit 1; }
done
grep -Eq "$(total_line 10/30)" "$work/wrong" || { echo "the total of the wrong program"; cat "$work/wrong"; exit 1; }
[ "$(tail -n 1 "$work/wrong results/worked/report")" = "Wrogn output " ] &&
    [ "$(tail -n 1 "$work/wrong results/random_100/report")" = "Correct solution " ] ||
    { echo "the wrong program's reports do not agree with its rows"; exit 1; }

snapshot >"$work/after"
cmp -s "$work/before" "$work/after" || { echo "the cases folder changed:"; diff "$work/before" "$work/after"; exit 1; }
