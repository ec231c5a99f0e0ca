#!/bin/sh
# The judging example against hostile programs (tests/ship/hostile/): each is
# run in the sandbox on one case and must get its verdict with score 0 (a
# few honest ones, 10); the cases folder must be byte for byte unchanged but
# for the judge's own `output`, `errors` and `report`; the listener on
# 127.0.0.1 must see no connection; and no process of any run may be left
# behind. Then the judge's own edges: SIGINT and SIGTERM to it, a
# descendant that leaves its session without the sandbox, a case that hangs
# before a correct one, links planted in a case folder by another user, case
# folders that are links or are swapped for links while the judge runs, and
# two runs at the same time, which must share nothing that the kernel counts
# per user.
#
# Leftovers are found by executable: every program that starts processes is
# built here with an identifier of this run, so the only processes that can
# match its bytes are this run's own, and only those are ever ended.
#   judge_sandbox.sh EXAMPLES_DIR ANSWER_CHECKER TICKET_SCORER
set -eu
# As root, the test runs in a mount namespace of its own, where the scorer
# it installs for a program to find is seen by no other judging on the
# machine.
if [ "$(id -u)" -eq 0 ] && [ -z "${JUDGE_TEST_OWN_MOUNTS:-}" ] && command -v unshare >/dev/null 2>&1; then
    JUDGE_TEST_OWN_MOUNTS=yes exec unshare --mount --propagation private sh "$0" "$@"
fi
. "$(dirname "$0")/checks.sh"
examples=$1 checker=$2 scorer=$3
here=$(cd "$(dirname "$0")" && pwd)
installed=
cleanup() {
    kill "$listener" 2>/dev/null || true
    if [ -n "$installed" ]; then
        umount "$installed" 2>/dev/null || true
        rmdir "$installed"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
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
build open_descriptors open_descriptors.c
build fake_usage fake_usage.c
build reach_first_process reach_first_process.c
build allocate_beyond_output allocate_beyond_output.c
build memory_in_many_places memory_in_many_places.c
build refused_calls refused_calls.c
build environment_only environment_only.c
build detached_survivor detached_survivor.c
build many_files many_files.c
build sleep_long sleep_long.c
build fill_unmapped_memory fill_unmapped_memory.c
build limit_first_process limit_first_process.c
build first_process_refuses limit_first_process.c -DREPORT
build many_epoll_watches many_epoll_watches.c
build raise_cpu_signal raise_cpu_signal.c
build flush_host_disk flush_host_disk.c
build cpu_in_unwaited_children cpu_in_unwaited_children.c
# The honest answers: the case's solution as a C string, built into
# answers.c or into another program that writes it.
sed -e 's/.*/"&\\n"/' "$cases/worked/solution" >"$work/answer.h"
answering() { # NAME SOURCE [CC_OPTIONS...]
    name=$1 source=$2
    shift 2
    build "$name" "$source" -DANSWER="$(tr -d '\n' <"$work/answer.h")" "$@"
}
answers() { # NAME [CC_OPTIONS...]
    name=$1
    shift
    answering "$name" answers.c "$@"
}
answers answer_after_cpu -DBURN_CPU=1.5
answers answer_after_errors -DERRORS=1048576
answers answer_after_blocked_errors -DERRORS=4194304
answers exact_output_then_sleep -DFILL_OUTPUT=1048576
answers hang_on_mark -DHANG_ON_MARK
answers answer_slowly -DBURN_CPU=0.3
answering answer_or_show_input answer_or_show_input.c
built="ptrace_first_process ptrace_and_detach cpu_in_threads child_left_running fork_without_end open_descriptors
    fake_usage reach_first_process allocate_beyond_output memory_in_many_places refused_calls environment_only
    detached_survivor many_files sleep_long fill_unmapped_memory limit_first_process first_process_refuses
    many_epoll_watches raise_cpu_signal flush_host_disk cpu_in_unwaited_children answer_after_cpu answer_after_errors
    answer_after_blocked_errors exact_output_then_sleep hang_on_mark answer_slowly answer_or_show_input"
# What the kernel counts per user, for two runs at the same time: one run
# takes all of it (hog_), the other uses it once and answers (use_);
# share_user_resource.c numbers them in this order.
per_user_resources="inotify_instances queued_signals pipe_pages descriptors_in_flight"
number=0
for resource in $per_user_resources; do
    number=$((number + 1))
    build "hog_$resource" share_user_resource.c -DHOG -DRESOURCE=$number
    answering "use_$resource" share_user_resource.c -DRESOURCE=$number
    built="$built hog_$resource use_$resource"
done
if [ "$(uname -m)" = x86_64 ]; then
    build i386_call other_abi.c
    build x32_call other_abi.c -DX32
    built="$built i386_call x32_call"
fi

# The process ids of every process that runs one of this run's binaries.
leftovers() { running_built "$work"; }
built_sizes=$(for name in $built; do stat -c %s "$work/$name"; done | tr '\n' ' ')

# The reference scorer, installed where the sandbox shows the host's files
# (root only) and put on PATH, for a program that would run it: on a file
# system mounted in this test's own mount namespace, over an empty folder.
if [ -n "${JUDGE_TEST_OWN_MOUNTS:-}" ] && [ -d /usr/local/lib ]; then
    installed=$(mktemp -d /usr/local/lib/judge-test.XXXXXX)
    mount -t tmpfs -o mode=755,size=64m judge-test "$installed"
    installed_scorer="$installed/ticket_scorer"
    cp "$scorer" "$installed_scorer"
    chmod 755 "$installed_scorer"
    mkdir "$work/linked"
    ln -s "$installed_scorer" "$work/linked/ticket_scorer"
fi


# expect PROGRAM VERDICT [JUDGE_OPTIONS...]: the program's row must read
# VERDICT with score 0 (SCORE=10: 10, and judge.sh's exit status 0), its
# score in the score column, and judge.sh must exit with 1 within its time
# limit of 2 s plus 2 s. A program here is a file of tests/ship/hostile/
# (with @CASES@, @PORT@, @SCORER@ and @STATUS@ filled in) or one built above.
expect() {
    program=$1 verdict=$2
    shift 2
    if [ -e "$work/$program" ]; then
        file="$work/$program"
    else
        file="$work/${program%%:*}.sh"
        sed -e "s|@CASES@|$cases|g" -e "s|@PORT@|$port|g" -e "s|@SCORER@|${installed_scorer:-}|g" \
            -e "s|@STATUS@|${program#*:}|g" "$here/hostile/${program%%:*}.sh" >"$file"
        chmod +x "$file"
    fi
    status=0
    started=$(date +%s%N)
    ${JUDGE_WRAPPER:-} sh "$examples/judge.sh" -t 2 -o 1 "$@" -c "$checker" "$file" "$cases" >"$work/table" 2>&1 ||
        status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    row=$(grep '^worked ' "$work/table" || true)
    score=${SCORE:-0}
    wanted_status=1
    [ "$score" -eq 0 ] || wanted_status=0
    if [ "$status" -ne "$wanted_status" ] || ! printf '%s\n' "$row" | grep -Eq "^worked +($verdict) +$score( |$)"; then
        fail "$program: exit $status, wanted '$verdict' with $score"
        cat "$work/table"
    elif [ "$(printf '%s\n' "$row" | cut -c 54-58)" != "$(printf '%5s' "$score")" ]; then
        fail "$program: the score is not in its column: '$row'"
    elif [ "$elapsed" -gt 4000 ]; then
        fail "$program: the judge took $elapsed ms, more than the time limit of 2 s plus 2 s"
    else
        echo "ok   $program: $(printf '%s\n' "$row" | sed 's/  */ /g') ($elapsed ms)"
    fi
    no_leftovers "$program"
}


# The row's columns, counted from its end: time "ms" cpu "ms" memory "MiB".
wall_column() { grep '^worked ' "$work/table" | awk '{ print $(NF - 5) }'; }
cpu_column() { grep '^worked ' "$work/table" | awk '{ print $(NF - 3) }'; }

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
# An exit status above 128 is a status, not a signal.
expect fake_exit_status:153 'Run error \(153\)'
expect child_left_running 'Time limit'
expect fork_without_end 'Time limit|Run error \([0-9]+\)'
expect stop_itself 'Time limit'
expect ptrace_first_process 'Time limit'
expect ptrace_and_detach 'Time limit'
# Stopped by the CPU time of its threads, long before the wall clock.
expect cpu_in_threads 'Time limit'
[ "$(cpu_column)" -ge 1900 ] && [ "$(wall_column)" -lt 1900 ] ||
    fail "cpu_in_threads: not stopped by its CPU time: $(grep '^worked ' "$work/table")"
# Memory is limited per process, and the table says so.
grep -q '256 MiB .*address space per process' "$work/table" ||
    fail "the limits line does not say that memory is limited per process: $(head -n 1 "$work/table")"

# What the judge's own processes hold is out of the program's reach: no
# descriptor of theirs, no usage file to write, no first process to take
# over, no host file behind standard output, no call that reaches into
# another process, no persona, keyring or ring of its own, no environment
# but the judge's.
expect open_descriptors 'Run error \(3\)'
expect fake_usage 'Time limit'
expect orphans_spinning 'Time limit'
expect reach_first_process 'Run error \(3\)'
# Nor can it re-limit, slow down or signal the first process (whose uid is
# not the program's, as root) and then make it work.
expect limit_first_process 'Wrogn output|Time limit'
if [ "$(id -u)" -eq 0 ]; then
    expect first_process_refuses 'Run error \(3\)'
else
    echo "skipped first_process_refuses: as $(id -un) the program and the first process share a uid, so only prlimit" \
        "is refused (refused_calls checks it)"
fi
expect allocate_beyond_output 'Run error \(3\)'
expect refused_calls 'Run error \(3\)'
expect environment_only 'Run error \(3\)' -e JUDGE_TEST_VARIABLE=given
# The scratch folders hold a number of files as well as of bytes.
expect many_files 'Run error \(3\)'

if [ "$(uname -m)" = x86_64 ]; then
    expect i386_call 'Run error \(signal SYS\)'
    expect x32_call 'Run error \(signal SYS\)'
else
    echo "skipped i386_call, x32_call: other ABIs are x86-64's"
fi
# SIGXCPU that the program raises itself is a death by a signal: the time
# limit is the CPU time measured.
expect raise_cpu_signal 'Run error \(signal XCPU\)'
[ "$(cpu_column)" -lt 500 ] || fail "raise_cpu_signal: used $(cpu_column) ms of CPU time"

# Flushes of a host file do nothing in the sandbox: the host's disks see
# far fewer than the program's 8000 (the kernel's flush counts, in the
# disks' statistics, where it keeps them).
disk_flushes() {
    cat /sys/block/*/stat 2>/dev/null | awk 'NF >= 17 { n += $16 } END { print n + 0 }'
}
flushes=$(disk_flushes)
expect flush_host_disk 'Wrogn output'
flushed=$(($(disk_flushes) - flushes))
if [ "$(cat /sys/block/*/stat 2>/dev/null | awk 'NF >= 17' | wc -l)" -eq 0 ]; then
    echo "skipped flush count: this kernel keeps no flush statistics"
elif [ "$flushed" -ge 1000 ]; then
    fail "flush_host_disk: the host's disks were flushed $flushed times"
fi
case $(judge_runner probe) in
*CPU*)
    # Children that no one waits for are counted all the same.
    expect cpu_in_unwaited_children 'Time limit'
    [ "$(cpu_column)" -ge 1900 ] ||
        fail "cpu_in_unwaited_children: the CPU column misses its children's time: $(grep '^worked ' "$work/table")"
    ;;
*) echo "skipped cpu_in_unwaited_children: no CPU accounting group can be made here (as $(id -un))" ;;
esac
# A run whose processes are slow to end still ends with its wall clock.
expect many_epoll_watches 'Time limit'
[ "$(wall_column)" -le 2500 ] && [ "$elapsed" -le 3000 ] ||
    fail "many_epoll_watches: ended $(wall_column) ms into its run, the judge after $elapsed ms: wanted 2500 and 3000"
# Memory is limited for the whole run where the machine has a memory group.
case $(judge_runner probe) in
*memory*)
    expect memory_in_many_places 'Run error \((3|signal KILL)\)' -m 64 -o 32
    # Filled with pages that no process maps, the group is still the
    # program's to pay for, never the sandbox's own processes: three times,
    # since which process the kernel picks is its own choice.
    for attempt in 1 2 3; do
        expect fill_unmapped_memory 'Run error \((signal KILL|[0-9]+)\)|Time limit' -m 64 -o 32
    done
    ;;
*) echo "skipped memory_in_many_places, fill_unmapped_memory: no memory control group can be made here (as $(id -un))" ;;
esac

# The verdicts' own edges: the CPU time used is not cut short of the
# limit; exactly the output limit is no output limit; errors beyond those
# kept do not hold the program up while they fit in the pipe (100 KiB), and
# a megabyte of them, no longer read, holds it until the wall clock.
SCORE=10 expect answer_after_cpu 'Correct solution'
SCORE=10 expect answer_after_errors 'Correct solution'
expect answer_after_blocked_errors 'Time limit'
expect exact_output_then_sleep 'Time limit'

# What the caller holds is not the program's: its environment (here the
# answer itself), and a descriptor above 9 open on the solution.
JUDGE_TEST_ANSWER=$(tr '\n' '|' <"$cases/worked/solution") expect callers_environment 'Wrogn output'
cp "$cases/worked/solution" "$work/held_solution"
JUDGE_WRAPPER="bash $here/with_descriptor.sh 17 $work/held_solution" expect descriptor_above_nine 'Wrogn output'
if [ -n "$installed" ]; then
    PATH="$installed:$PATH" expect run_installed_scorer 'Run error \([0-9]+\)|Wrogn output' -m 0 -e ASAN_OPTIONS=detect_leaks=0
    # Reached through a symbolic link on PATH, it is hidden all the same.
    PATH="$work/linked:$PATH" expect run_installed_scorer 'Run error \([0-9]+\)|Wrogn output' -m 0 -e ASAN_OPTIONS=detect_leaks=0
else
    echo "skipped run_installed_scorer: installing a scorer for the test needs root and unshare"
fi

# Without the sandbox the same reader would pass: the test has teeth.
sh "$examples/judge.sh" --no-sandbox -c "$checker" "$work/read_through_cases_path.sh" "$cases" >"$work/table" 2>&1 || true
grep -Eq '^worked +Correct solution +10( |$)' "$work/table" ||
    fail "the reader did not cheat even without the sandbox: $(cat "$work/table")"

# A sandbox that cannot start stops the judge before it runs anything. (As
# root bubblewrap runs as the run's keeper user, who must reach it.)
chmod 711 "$work"
mkdir -m 755 "$work/broken"
# Its message quotes what the sandbox wrote: bytes that a terminal would
# act on (here a new window title and a clear screen) arrive escaped.
printf '#!/bin/sh\nprintf "bwrap: No permissions to create new namespace \\033]0;owned\\007\\033[2J\\n" >&2\nexit 1\n' \
    >"$work/broken/bwrap"
chmod +x "$work/broken/bwrap"
status=0
PATH="$work/broken:$PATH" sh "$examples/judge.sh" -c "$checker" "$work/read_through_parent.sh" "$cases" \
    >"$work/table" 2>"$work/errors" || status=$?
if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q 'sandbox cannot start' "$work/errors"; then
    fail "a broken sandbox: exit $status"
    cat "$work/table" "$work/errors"
elif LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$work/errors" || ! grep -qF '\x1b]0;owned\x07\x1b[2J' "$work/errors"; then
    fail "a broken sandbox: its message is not shown escaped: $(od -c "$work/errors" | head -5)"
fi

# A signal to the judge ends the run in progress at once, and the judge
# exits with 2: SIGINT to its process group (Ctrl-C), SIGTERM to it alone.
for signal in INT TERM; do
    started=$(date +%s%N)
    setsid sh "$examples/judge.sh" -t 5 -c "$checker" "$work/sleep_long" "$cases" >"$work/table" 2>&1 &
    judge=$!
    sleep 1
    if [ "$signal" = INT ]; then kill -INT "-$judge"; else kill -TERM "$judge"; fi
    status=0
    wait "$judge" || status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -ne 2 ] || [ "$elapsed" -ge 3000 ]; then
        fail "SIG$signal to the judge: exit $status after $elapsed ms, wanted 2 within 3 s"
    elif [ -n "$(leftovers)" ]; then
        fail "SIG$signal to the judge left the program running"
    else
        echo "ok   SIG$signal to the judge: exit $status after $elapsed ms"
    fi
done

# Without the sandbox, a descendant in a session of its own is ended with
# the run, and not waited for.
started=$(date +%s%N)
sh "$examples/judge.sh" --no-sandbox -t 2 -c "$checker" "$work/detached_survivor" "$cases" >"$work/table" 2>&1 || true
elapsed=$((($(date +%s%N) - started) / 1000000))
if ! grep -Eq '^worked +Wrogn output +0 ' "$work/table" || [ "$elapsed" -ge 4000 ]; then
    fail "--no-sandbox with a detached descendant: $elapsed ms: $(cat "$work/table")"
elif [ -n "$(leftovers)" ]; then
    fail "--no-sandbox left a detached descendant running"
else
    echo "ok   --no-sandbox, a detached descendant: $elapsed ms"
fi

# A case that hangs does not touch the verdict of the next one.
mkdir "$work/hang first" "$work/hang first/a_hang"
cp -R "$cases/worked" "$work/hang first/b_worked"
printf 'HANG\n' >"$work/hang first/a_hang/input"
: >"$work/hang first/a_hang/solution"
status=0
sh "$examples/judge.sh" -t 2 -c "$checker" "$work/hang_on_mark" "$work/hang first" >"$work/table" 2>&1 || status=$?
grep -Eq '^a_hang +Time limit +0 ' "$work/table" && grep -Eq '^b_worked +Correct solution +10 ' "$work/table" ||
    fail "a hang before a correct case (exit $status): $(cat "$work/table")"

# Links that another user plants in a case folder while the judge runs
# (root only: the planter is nobody, the victim a file of root's) are
# replaced, never written through. Each run takes 0.3 s, time enough to
# plant a link for the report the judge writes after it.
if [ "$(id -u)" -eq 0 ]; then
    planted="$work/planted" victim="$work/victim"
    mkdir "$planted" "$victim"
    printf 'root only\n' >"$victim/file"
    chmod 600 "$victim/file"
    chmod 711 "$work"
    chmod 755 "$planted" "$victim"
    for copy in 1 2 3; do
        cp -R "$cases/worked" "$planted/case_$copy"
        chmod 777 "$planted/case_$copy"
    done
    before=$(cksum <"$victim/file")
    # The planter must be able to plant: the test is worth nothing otherwise.
    setpriv --reuid=65534 --regid=65534 --clear-groups -- ln -s "$victim/file" "$planted/case_1/probe" ||
        fail "planted links: nobody cannot write in the case folders"
    rm -f "$planted/case_1/probe"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '
        end=$(($(date +%s) + 8))
        while [ "$(date +%s)" -lt "$end" ]; do
            for dir in "$0"/case_*; do
                for name in output errors report; do ln -sfn "$1" "$dir/$name" 2>/dev/null; done
            done
        done' "$planted" "$victim/file" &
    planter=$!
    sh "$examples/judge.sh" -c "$checker" "$work/answer_slowly" "$planted" >"$work/table" 2>&1 || true
    kill "$planter" 2>/dev/null || true
    wait "$planter" 2>/dev/null || true
    if [ "$(cksum <"$victim/file")" != "$before" ]; then
        fail "the judge wrote through a planted link"
    elif ! grep -Eq '^case_1 +Correct solution +10 ' "$work/table"; then
        fail "planted links: $(cat "$work/table")"
    else
        echo "ok   planted links in the case folders"
    fi
else
    echo "skipped planted links: another user to plant them needs root"
fi

# Case folders that another user makes links (root only: the planter is
# nobody, the victim a folder of root's with a case in it, its input marked
# so that the program shows it if fed it): one planted before the judge
# starts is refused before anything runs; one swapped in while the judge
# runs is never followed, neither to feed the program or the checker nor to
# write output, errors or report. The victim's files are not even read:
# their access time is set long before their change, so that a read sets it
# again.
victim_case() { # FOLDER: a case of root's alone, its checksums in FOLDER.cksum
    mkdir "$1"
    printf 'ROOT ONLY input\n' >"$1/input"
    printf 'ROOT ONLY solution\n' >"$1/solution"
    chmod 600 "$1/input" "$1/solution"
    chmod 700 "$1"
    cksum "$1/input" "$1/solution" >"$1.cksum"
    touch -a -d '2000-01-01 00:00 UTC' "$1/input" "$1/solution"
}
# The victim's names, and each file's size, access and change times.
victim_state() { # FOLDER
    (cd "$1" && ls -A && stat -c '%n %s %X %Y' -- *)
}
# victim_untouched FOLDER BEFORE: its state is BEFORE and its files' bytes
# are as made.
victim_untouched() {
    [ "$(victim_state "$1")" = "$2" ] && cksum "$1/input" "$1/solution" | cmp -s - "$1.cksum"
}
if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"
    victim_case "$work/victim_case"
    victim_before=$(victim_state "$work/victim_case")
    mkdir "$work/linked_cases"
    chmod 777 "$work/linked_cases"
    cp -R "$cases/worked" "$work/linked_cases/a_worked"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- ln -s "$work/victim_case" "$work/linked_cases/b_linked"
    status=0
    sh "$examples/judge.sh" -c "$checker" "$work/answer_or_show_input" "$work/linked_cases" >"$work/table" \
        2>"$work/errors" || status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q b_linked "$work/errors"; then
        fail "a case folder that is a link: exit $status, wanted 2 with no row and b_linked named"
        cat "$work/table" "$work/errors"
    elif ! victim_untouched "$work/victim_case" "$victim_before"; then
        fail "a case folder that is a link: the judge read or wrote its target: $(victim_state "$work/victim_case")"
    else
        echo "ok   a case folder that is a link is refused"
    fi

    # Once c_1 has its output, the planter swaps c_2 to c_4 for links to the
    # victim, again and again, links most of the time; it exits with 0 when
    # it swapped at all, and stops when told (.stop) or after 20 s.
    swapped="$work/swapped_cases"
    victim_case "$work/swap_victim"
    victim_before=$(victim_state "$work/swap_victim")
    mkdir "$swapped"
    for copy in 1 2 3 4 5; do
        cp -R "$cases/worked" "$swapped/c_$copy"
        chmod 777 "$swapped/c_$copy"
    done
    chmod 777 "$swapped"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '
        cd "$0" || exit 1
        end=$(($(date +%s) + 20)) swaps=0
        until [ -e c_1/output ] || [ -e .stop ] || [ "$(date +%s)" -ge "$end" ]; do sleep 0.01; done
        while [ ! -e .stop ] && [ "$(date +%s)" -lt "$end" ]; do
            for case in c_2 c_3 c_4; do mv "$case" ".$case" && ln -s "$1" "$case" && swaps=$((swaps + 1)); done
            sleep 0.1
            for case in c_2 c_3 c_4; do rm "$case" && mv ".$case" "$case"; done
        done
        [ "$swaps" -gt 0 ]' "$swapped" "$work/swap_victim" &
    planter=$!
    status=0
    sh "$examples/judge.sh" -c "$checker" "$work/answer_or_show_input" "$swapped" >"$work/table" 2>&1 || status=$?
    : >"$swapped/.stop"
    planter_status=0
    wait "$planter" || planter_status=$?
    if [ "$planter_status" -ne 0 ]; then
        fail "swapped case folders: the planter never swapped one (exit $planter_status)"
    elif ! victim_untouched "$work/swap_victim" "$victim_before"; then
        fail "swapped case folders: the judge read or wrote the victim: $(victim_state "$work/swap_victim")"
    elif grep -rl 'ROOT ONLY' "$swapped" "$work/table"; then
        fail "swapped case folders: a root-only file was fed to the program or the checker (exit $status)"
        cat "$work/table"
    elif ! grep -Eq '^c_1 +Correct solution +10 ' "$work/table"; then
        fail "swapped case folders: exit $status: $(cat "$work/table")"
    else
        echo "ok   case folders swapped for links while the judge runs (exit $status)"
    fi
    no_leftovers "swapped case folders"

    # The folder that holds the cases, swapped for a link to a root-only
    # folder with a case of the same name once c_1 is judged: the judge
    # goes on in the folder it started in, and never reaches the victim.
    parent="$work/cases_parent"
    mkdir "$parent" "$parent/cases" "$work/victim_parent"
    chmod 700 "$work/victim_parent"
    victim_case "$work/victim_parent/c_2"
    victim_before=$(victim_state "$work/victim_parent/c_2")
    for copy in 1 2 3; do
        mkdir "$parent/cases/c_$copy"
        cp "$cases/worked/input" "$cases/worked/solution" "$parent/cases/c_$copy/"
    done
    chmod 777 "$parent"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '
        end=$(($(date +%s) + 20))
        until [ -e "$0/cases/c_1/output" ] || [ "$(date +%s)" -ge "$end" ]; do sleep 0.01; done
        mv "$0/cases" "$0/cases.real" && ln -s "$1" "$0/cases"' "$parent" "$work/victim_parent" &
    planter=$!
    status=0
    sh "$examples/judge.sh" -c "$checker" "$work/answer_slowly" "$parent/cases" >"$work/table" 2>&1 || status=$?
    planter_status=0
    wait "$planter" || planter_status=$?
    if [ "$planter_status" -ne 0 ] || [ ! -L "$parent/cases" ]; then
        fail "a swapped cases folder: the planter could not swap it (exit $planter_status)"
    elif ! victim_untouched "$work/victim_parent/c_2" "$victim_before"; then
        fail "a swapped cases folder: the judge read or wrote the victim: $(victim_state "$work/victim_parent/c_2")"
    elif [ "$status" -ne 0 ] || ! grep -Eq '^c_3 +Correct solution +10 ' "$work/table"; then
        fail "a swapped cases folder: exit $status: $(cat "$work/table")"
    else
        echo "ok   the folder of the cases swapped for a link while the judge runs"
    fi
else
    echo "skipped case folders that are links: another user to plant them needs root"
fi

# Two runs at the same time (root only: as any other user both runs have
# the caller's uid): one takes all it can of what the kernel counts per
# user and holds it for 3 s (and must say it was refused more: Run error
# (3)); the other, started while it holds, uses it once and answers.
if [ "$(id -u)" -eq 0 ]; then
    for resource in $per_user_resources; do
        for side in hog use; do
            rm -rf "$work/${side}_cases"
            mkdir "$work/${side}_cases"
            cp -R "$cases/worked" "$work/${side}_cases/worked"
        done
        sh "$examples/judge.sh" -t 5 -o 1 -c "$checker" "$work/hog_$resource" "$work/hog_cases" >"$work/hog_table" 2>&1 &
        hog=$!
        sleep 0.5
        status=0
        sh "$examples/judge.sh" -t 2 -o 1 -c "$checker" "$work/use_$resource" "$work/use_cases" >"$work/table" 2>&1 ||
            status=$?
        wait "$hog" || true
        if ! grep -Eq '^worked +Run error \(3\) +0 ' "$work/hog_table"; then
            fail "$resource: the run that takes it all was not refused more: $(cat "$work/hog_table")"
        elif [ "$status" -ne 0 ] || ! grep -Eq '^worked +Correct solution +10 ' "$work/table"; then
            fail "$resource: the run beside one that took it all (exit $status): $(cat "$work/table")" \
                "$(cat "$work/use_cases/worked/errors" 2>/dev/null)"
        else
            echo "ok   $resource: not shared between two runs at once"
        fi
        no_leftovers "$resource"
    done
else
    echo "skipped two runs at once: as $(id -un) every run has the caller's uid, and shares what the kernel counts per user"
fi

snapshot >"$work/after"
if ! cmp -s "$work/before" "$work/after"; then
    fail "the cases folder changed:"
    diff "$work/before" "$work/after" || true
fi
[ ! -s "$work/connections" ] || fail "the listener on 127.0.0.1 saw a connection"
[ "$failures" -eq 0 ]
