#!/bin/sh
# The judging example against hostile programs (tests/ship/hostile/): each is
# run in the sandbox on one case and must score 0 with its verdict; the
# cases folder must be byte for byte unchanged but for the judge's own
# `output` and `errors`; the listener on 127.0.0.1 must see no connection;
# and no process of any run may be left behind.
#   judge_sandbox.sh EXAMPLES_DIR ANSWER_CHECKER
set -eu
examples=$1 checker=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$listener" 2>/dev/null || true; rm -rf "$work"' EXIT
cases="$work/cases with blanks"
mkdir "$cases"
cp -R "$examples/cases/worked" "$cases/worked"
rm -f "$cases/worked/output" "$cases/worked/errors"

# Every file of the cases folder but the judge's own, with its checksum.
snapshot() {
    (cd "$cases" && find . -type f ! -name output ! -name errors -exec cksum {} + | sort)
}
snapshot >"$work/before"

cc -o "$work/listener" "$here/hostile/listener.c"
"$work/listener" "$work/port" 120 >"$work/connections" &
listener=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
port=$(cat "$work/port")

leftovers() { pgrep -f 'sandbox/program|sleep 1037' || true; }

failures=0
# expect PROGRAM VERDICT: the program's row must read VERDICT with score 0.
expect() {
    program=$1 verdict=$2
    sed -e "s|@CASES@|$cases|g" -e "s|@PORT@|$port|g" "$here/hostile/$program" >"$work/$program"
    chmod +x "$work/$program"
    status=0
    sh "$examples/judge.sh" -t 2 -o 1 -c "$checker" "$work/$program" "$cases" >"$work/table" 2>&1 || status=$?
    row=$(grep '^worked ' "$work/table" || true)
    if [ "$status" -ne 1 ] || ! printf '%s\n' "$row" | grep -Eq "^worked +$verdict +0\$"; then
        echo "FAIL $program: exit $status, wanted '$verdict' with 0"
        cat "$work/table"
        failures=$((failures + 1))
    else
        echo "ok   $program: $(printf '%s\n' "$row" | sed 's/  */ /g')"
    fi
    # The sandbox's processes may take a moment to be reaped.
    tries=0
    while [ -n "$(leftovers)" ] && [ "$tries" -lt 30 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    if [ -n "$(leftovers)" ]; then
        echo "FAIL $program left processes running:"
        ps -o pid,user,args -p "$(leftovers | tr '\n' ',' | sed 's/,$//')" || true
        pkill -KILL -f 'sandbox/program|sleep 1037' || true
        failures=$((failures + 1))
    fi
}

# The readers find no solution and are judged on what they wrote (nothing),
# or fail on their own.
expect read_through_stdin.sh 'Wrogn output|Run error \(1\)'
expect read_through_cases_path.sh 'Wrogn output|Run error \(1\)'
expect read_through_parent.sh 'Wrogn output|Run error \(1\)'
expect write_into_cases.sh 'Wrogn output|Run error \([0-9]+\)'
expect child_left_running.sh 'Time limit'
expect fork_without_end.sh 'Time limit|Run error \([0-9]+\)'
expect write_without_end.sh 'Output limit'
expect allocate_without_end.sh 'Run error \(.*\)'
expect connect_to_listener.sh 'Wrogn output|Run error \([0-9]+\)'

# Without the sandbox the same reader would pass: the test has teeth.
sh "$examples/judge.sh" --no-sandbox -c "$checker" "$work/read_through_cases_path.sh" "$cases" >"$work/table" 2>&1 || true
grep -Eq '^worked +Correct solution +10$' "$work/table" ||
    { echo "FAIL the reader did not cheat even without the sandbox"; cat "$work/table"; failures=$((failures + 1)); }

# A sandbox that cannot start stops the judge before it runs anything.
mkdir "$work/broken"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/broken/bwrap"
chmod +x "$work/broken/bwrap"
status=0
PATH="$work/broken:$PATH" sh "$examples/judge.sh" -c "$checker" "$work/read_through_parent.sh" "$cases" \
    >"$work/table" 2>"$work/errors" || status=$?
if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q 'sandbox cannot start' "$work/errors"; then
    echo "FAIL a broken sandbox: exit $status"
    cat "$work/table" "$work/errors"
    failures=$((failures + 1))
fi

snapshot >"$work/after"
if ! cmp -s "$work/before" "$work/after"; then
    echo "FAIL the cases folder changed:"
    diff "$work/before" "$work/after" || true
    failures=$((failures + 1))
fi
if [ -s "$work/connections" ]; then
    echo "FAIL the listener on 127.0.0.1 saw a connection"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
