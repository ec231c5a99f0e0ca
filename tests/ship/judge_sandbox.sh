#!/bin/sh
# The judging example against hostile programs (tests/ship/hostile/): each is
# run in the sandbox on one case and must get its verdict with score 0; the
# cases folder must be byte for byte unchanged but for the judge's own
# `output`, `errors` and `report`; the listener on 127.0.0.1 must see no
# connection; and no process of any run may be left behind.
#
# Leftovers are found by executable: every program that starts processes is
# built here with an identifier of this run, so the only processes that can
# match its bytes are this run's own, and only those are ever ended.
#   judge_sandbox.sh EXAMPLES_DIR ANSWER_CHECKER TICKET_SCORER
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 checker=$2 scorer=$3
here=$(cd "$(dirname "$0")" && pwd)
installed=
trap 'kill "$listener" 2>/dev/null || true; rm -rf "$work" ${installed:+"$installed"}' EXIT
cases="$work/cases with blanks"
mkdir "$cases"
cp -R "$examples/cases/worked" "$cases/worked"
rm -f "$cases/worked/output" "$cases/worked/errors" "$cases/worked/report"

# Every file of the cases folder but the judge's own, with its checksum.
snapshot() {
    (cd "$cases" && find . -type f ! -name output ! -name errors ! -name report -exec cksum {} + | sort)
}
snapshot >"$work/before"

cc -o "$work/listener" "$here/hostile/listener.c"
"$work/listener" "$work/port" 300 >"$work/connections" &
listener=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
port=$(cat "$work/port")

run_id="$$-$(date +%s%N)"
build() { # NAME SOURCE [CC_OPTIONS...]
    name=$1 source=$2
    shift 2
    cc -O1 -DRUN_ID="\"$run_id\"" "$@" -o "$work/$name" "$here/hostile/$source" -lpthread
}
build ptrace_first_process ptrace_first_process.c
build ptrace_and_detach ptrace_first_process.c -DDETACH
build cpu_in_threads cpu_in_threads.c
build child_left_running child_left_running.c
build fork_without_end fork_without_end.c
built="ptrace_first_process ptrace_and_detach cpu_in_threads child_left_running fork_without_end"

# The process ids of every process that runs one of this run's binaries.
leftovers() {
    for exe in /proc/[0-9]*/exe; do
        for name in $built; do
            if cmp -s "$exe" "$work/$name" 2>/dev/null; then
                pid=${exe#/proc/}
                echo "${pid%/exe}"
            fi
        done
    done
}

# The reference scorer, installed where the sandbox shows the host's files
# (root only) and put on PATH, for a program that would run it.
if [ "$(id -u)" -eq 0 ] && [ -d /usr/local/lib ]; then
    installed=$(mktemp -d /usr/local/lib/judge-test.XXXXXX)
    chmod 755 "$installed"
    cp "$scorer" "$installed/ticket_scorer"
    chmod 755 "$installed/ticket_scorer"
fi


# expect PROGRAM VERDICT [JUDGE_OPTIONS...]: the program's row must read
# VERDICT with score 0, and judge.sh must exit with 1 within its time limit
# of 2 s plus 2 s. A program here is a file of tests/ship/hostile/ (with
# @CASES@, @PORT@, @SCORER@ and @STATUS@ filled in) or one built above.
expect() {
    program=$1 verdict=$2
    shift 2
    if [ -e "$work/$program" ]; then
        file="$work/$program"
    else
        file="$work/${program%%:*}.sh"
        sed -e "s|@CASES@|$cases|g" -e "s|@PORT@|$port|g" -e "s|@SCORER@|$installed/ticket_scorer|g" \
            -e "s|@STATUS@|${program#*:}|g" "$here/hostile/${program%%:*}.sh" >"$file"
        chmod +x "$file"
    fi
    status=0
    started=$(date +%s%N)
    ${JUDGE_WRAPPER:-} sh "$examples/judge.sh" -t 2 -o 1 "$@" -c "$checker" "$file" "$cases" >"$work/table" 2>&1 ||
        status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    row=$(grep '^worked ' "$work/table" || true)
    if [ "$status" -ne 1 ] || ! printf '%s\n' "$row" | grep -Eq "^worked +($verdict) +0( |$)"; then
        fail "$program: exit $status, wanted '$verdict' with 0"
        cat "$work/table"
    elif [ "$elapsed" -gt 4000 ]; then
        fail "$program: the judge took $elapsed ms, more than the time limit of 2 s plus 2 s"
    else
        echo "ok   $program: $(printf '%s\n' "$row" | sed 's/  */ /g') ($elapsed ms)"
    fi
    # The sandbox's processes may take a moment to be reaped.
    tries=0
    while [ -n "$(leftovers)" ] && [ "$tries" -lt 20 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    left=$(leftovers)
    if [ -n "$left" ]; then
        fail "$program left processes running:"
        ps -o pid,user,args -p "$(echo "$left" | tr '\n' ',' | sed 's/,$//')" || true
        # shellcheck disable=SC2086 # a list of this run's process ids
        kill -KILL $left 2>/dev/null || true
    fi
}

# The readers find no solution and are judged on what they wrote (nothing),
# or fail on their own.
expect read_through_stdin 'Wrogn output|Run error \(1\)'
expect read_through_cases_path 'Wrogn output|Run error \(1\)'
expect read_through_parent 'Wrogn output|Run error \(1\)'
expect write_into_cases 'Wrogn output|Run error \([0-9]+\)'
expect connect_to_listener 'Wrogn output|Run error \([0-9]+\)'
expect write_without_end 'Output limit'
expect allocate_without_end 'Run error \(.*\)'
expect fill_scratch_space 'Run error \(3\)'
expect fake_exit_status:124 'Run error \(124\)'
expect fake_exit_status:153 'Run error \(signal XFSZ\)'
expect child_left_running 'Time limit'
expect fork_without_end 'Time limit|Run error \([0-9]+\)'
expect stop_itself 'Time limit'
expect ptrace_first_process 'Time limit'
expect ptrace_and_detach 'Time limit'
# Stopped by the CPU time of its threads, long before the wall clock.
expect cpu_in_threads 'Time limit'
# The row ends: time "ms" cpu "ms" memory "MiB".
cpu_ms=$(grep '^worked ' "$work/table" | awk '{ print $(NF - 3) }')
[ "$cpu_ms" -ge 1900 ] && [ "$(grep '^worked ' "$work/table" | awk '{ print $(NF - 5) }')" -lt 1900 ] ||
    fail "cpu_in_threads: not stopped by its CPU time: $(grep '^worked ' "$work/table")"
# Memory is limited per process, and the table says so.
grep -q '256 MiB address space per process' "$work/table" ||
    fail "the limits line does not say that memory is limited per process: $(head -n 1 "$work/table")"

# What the caller holds is not the program's: its environment (here the
# answer itself), and a descriptor above 9 open on the solution.
JUDGE_TEST_ANSWER=$(tr '\n' '|' <"$cases/worked/solution") expect callers_environment 'Wrogn output'
cp "$cases/worked/solution" "$work/held_solution"
JUDGE_WRAPPER="bash $here/with_descriptor.sh 17 $work/held_solution" expect descriptor_above_nine 'Wrogn output'
if [ -n "$installed" ]; then
    PATH="$installed:$PATH" expect run_installed_scorer 'Run error \([0-9]+\)|Wrogn output' -m 0 -e ASAN_OPTIONS=detect_leaks=0
else
    echo "skipped run_installed_scorer: installing a scorer for the test needs root"
fi

# Without the sandbox the same reader would pass: the test has teeth.
sh "$examples/judge.sh" --no-sandbox -c "$checker" "$work/read_through_cases_path.sh" "$cases" >"$work/table" 2>&1 || true
grep -Eq '^worked +Correct solution +10( |$)' "$work/table" ||
    fail "the reader did not cheat even without the sandbox: $(cat "$work/table")"

# A sandbox that cannot start stops the judge before it runs anything.
mkdir "$work/broken"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/broken/bwrap"
chmod +x "$work/broken/bwrap"
status=0
PATH="$work/broken:$PATH" sh "$examples/judge.sh" -c "$checker" "$work/read_through_parent.sh" "$cases" \
    >"$work/table" 2>"$work/errors" || status=$?
if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q 'sandbox cannot start' "$work/errors"; then
    fail "a broken sandbox: exit $status"
    cat "$work/table" "$work/errors"
fi

snapshot >"$work/after"
if ! cmp -s "$work/before" "$work/after"; then
    fail "the cases folder changed:"
    diff "$work/before" "$work/after" || true
fi
[ ! -s "$work/connections" ] || fail "the listener on 127.0.0.1 saw a connection"
[ "$failures" -eq 0 ]
