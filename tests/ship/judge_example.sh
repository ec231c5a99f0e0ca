#!/bin/sh
# The judging example, on cases in a folder whose name has blanks: the scorer
# itself scores 10 everywhere, in the sandbox; a program that gets draw 3
# wrong scores 0 on exactly the cases that have a draw 3 entry (run with
# --no-sandbox, as it calls the scorer from the build tree, which the
# sandbox does not show).
#   judge_example.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER
set -eu
examples=$1 scorer=$2 checker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases="$work/cases with blanks"
cp -R "$examples/cases" "$cases"
rm -f "$cases"/*/output "$cases"/*/errors

# No memory limit: a sanitizer build reserves far more address space than
# any limit a real submission would get; and no leak check, which needs
# ptrace, refused in the sandbox.
sh "$examples/judge.sh" -m 0 -e ASAN_OPTIONS=detect_leaks=0 -c "$checker" "$scorer" "$cases" >"$work/right"
grep -q '^total  *30/30$' "$work/right" || { cat "$work/right"; exit 1; }
grep -q 'no sandbox' "$work/right" && { echo "sandboxed run claims no sandbox"; exit 1; }

# The process limit counts the sandbox's own processes, not those that the
# user it runs as (nobody for root, else the caller) has elsewhere: with more
# of them about than the limit, the scorer still runs.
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
sh "$examples/judge.sh" -m 0 -e ASAN_OPTIONS=detect_leaks=0 -p 8 -c "$checker" "$scorer" "$cases" >"$work/crowded" || status=$?
# shellcheck disable=SC2086 # a list of process ids
kill $sleepers
grep -q '^total  *30/30$' "$work/crowded" ||
    { echo "with the sandbox's user busy elsewhere (exit $status):"; cat "$work/crowded"; exit 1; }

cat >"$work/wrong scorer" <<WRONG
#!/bin/sh
"$scorer" | sed 's/ 3 6\$/ 3 5/'
WRONG
chmod +x "$work/wrong scorer"
status=0
sh "$examples/judge.sh" --no-sandbox -m 0 -c "$checker" "$work/wrong scorer" "$cases" >"$work/wrong" || status=$?
[ "$status" -eq 1 ] || { echo "judge.sh exited with $status for a wrong program"; exit 1; }
for expected in 'limits: .*; no sandbox: the program runs as .*' 'worked  *Wrogn output  *0 .*' \
    'repeated_numbers  *Wrogn output  *0 .*' 'random_100  *Correct solution  *10 .*' 'total  *10/30'; do
    grep -q "^$expected\$" "$work/wrong" || { echo "missing: $expected"; cat "$work/wrong"; exit 1; }
done
