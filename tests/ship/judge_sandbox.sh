#!/bin/sh
# ticket_judge against hostile programs (tests/ship/hostile/): each is run
# in the sandbox on one case and must get its verdict with score 0 (a few
# honest ones, 10), a reason line under its row and no byte in the table
# that a terminal would act on; the cases folder must be byte for byte
# unchanged (the judge writes only in its results folder); the listener on
# 127.0.0.1 must see no connection; and no process of any run may be left
# behind. Then the judge's own edges: the memory column as the whole run's
# peak, SIGINT and SIGTERM to it, a descendant that leaves its session
# without the sandbox, the CPU time of one case not charged to the next
# without it, a case that hangs before a correct one, cases or results in
# a system folder that the sandbox shows (the host's or a root's given
# with -r), results in the cases folder (given, or under TMPDIR), links
# planted by another user in the case folders of a results folder, case
# folders that are links or are swapped for links while the judge runs,
# and two runs at the same time, which must share nothing that the kernel
# counts per user.
#
# Leftovers are found by executable: every program that starts processes is
# built here with an identifier of this run, so the only processes that can
# match its bytes are this run's own, and only those are ever ended.
#
# The judge is TICKET_JUDGE, else ticket_judge on PATH; judge_runner (for
# its probe of the machine's control groups) is on PATH.
#   judge_sandbox.sh EXAMPLES_DIR ANSWER_CHECKER TICKET_SCORER
# (ANSWER_CHECKER is not used: the judge compares with the checker's own
# comparison, built in.)
set -eu
# As root, the test runs in a mount namespace of its own, where the scorer
# it installs for a program to find is seen by no other judging on the
# machine.
if [ "$(id -u)" -eq 0 ] && [ -z "${JUDGE_TEST_OWN_MOUNTS:-}" ] && command -v unshare >/dev/null 2>&1; then
    JUDGE_TEST_OWN_MOUNTS=yes exec unshare --mount --propagation private sh "$0" "$@"
fi
. "$(dirname "$0")/checks.sh"
examples=$1 scorer=$3
here=$(cd "$(dirname "$0")" && pwd)
judge=${TICKET_JUDGE:-ticket_judge}
# The judge's own folders (a new results folder for each judging that is
# not given one, its private folder) are made under TMPDIR, here the
# test's; as root the sandbox, as the run's keeper user, must reach them.
chmod 711 "$work"
mkdir -m 755 "$work/tmp"
TMPDIR="$work/tmp"
export TMPDIR
# What the machine's control groups give a run: memory, processes, CPU.
whole_run=$(judge_runner probe) || {
    echo "FAIL judge_runner (for its probe) is not on PATH"
    exit 1
}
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

# Every file and folder of the cases folder, with each file's checksum:
# nothing may be added, removed or changed.
snapshot() {
    (cd "$cases" && find . ! -type f | sort && find . -type f -exec cksum {} + | sort)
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
build memory_in_four edge_touch_memory.c -DCHILDREN=4 -DEACH_MIB=20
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
answers static_answer -static
answering answer_or_show_input answer_or_show_input.c
built="ptrace_first_process ptrace_and_detach cpu_in_threads child_left_running fork_without_end open_descriptors
    fake_usage reach_first_process allocate_beyond_output memory_in_many_places refused_calls environment_only
    detached_survivor many_files sleep_long fill_unmapped_memory limit_first_process first_process_refuses
    many_epoll_watches raise_cpu_signal flush_host_disk cpu_in_unwaited_children memory_in_four answer_after_cpu
    answer_after_errors answer_after_blocked_errors exact_output_then_sleep hang_on_mark answer_slowly static_answer
    answer_or_show_input"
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


# shows_raw FILE: whether FILE holds what a terminal would act on: a control
# but the line feed, DEL, a C1 control written as UTF-8, or bytes that are
# no UTF-8 at all (well-formed characters beyond ASCII may be shown).
unprintable=$(printf '[\001-\011\013-\037\177]\\|\302[\200-\237]')
shows_raw() {
    LC_ALL=C grep -q "$unprintable" "$1" || ! iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1
}

# expect PROGRAM VERDICT [JUDGE_OPTIONS...]: under -t 2 (CPU) and a wall
# clock of 2 s (WALL=SECONDS: that), the program's row must read VERDICT
# with score 0 (SCORE=10: 10, and the judge's exit status 0), its score in
# the score column, a reason line (four blanks, then text) under it unless
# it is correct, and no byte in the judge's output that a terminal would
# act on; and the judge must exit with 1 within its wall clock limit plus
# 2 s. Each case's results go to $work/results. A program here is a file of
# tests/ship/hostile/ (with @CASES@, @PORT@, @SCORER@ and @STATUS@ filled
# in) or one built above.
expect() {
    program=$1 verdict=$2 wall=${WALL:-2}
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
    rm -rf "$work/results"
    started=$(date +%s%N)
    ${JUDGE_WRAPPER:-} "$judge" -t 2 -w "$wall" -o 1 -d "$work/results" "$@" "$file" "$cases" >"$work/table" 2>&1 ||
        status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    row=$(grep '^worked ' "$work/table" || true)
    reason=$(grep -A 1 '^worked ' "$work/table" | sed -n 2p)
    score=${SCORE:-0}
    wanted_status=1
    [ "$score" -eq 0 ] || wanted_status=0
    if [ "$status" -ne "$wanted_status" ] || ! printf '%s\n' "$row" | grep -Eq "^worked +($verdict) +$score( |$)"; then
        fail "$program: exit $status, wanted '$verdict' with $score"
        cat "$work/table"
    elif [ "$(printf '%s\n' "$row" | cut -c 54-58)" != "$(printf '%5s' "$score")" ]; then
        fail "$program: the score is not in its column: '$row'"
    elif [ "$score" -eq 0 ] && ! printf '%s\n' "$reason" | grep -q '^    [^ ]'; then
        fail "$program: no reason line under its row: '$reason'"
    elif [ "$score" -ne 0 ] && printf '%s\n' "$reason" | grep -q '^    '; then
        fail "$program: a reason line under a correct row: '$reason'"
    elif shows_raw "$work/table"; then
        fail "$program: the judge's output holds bytes a terminal would act on: $(od -c "$work/table" | head -n 20)"
    elif [ "$elapsed" -gt $(((wall + 2) * 1000)) ]; then
        fail "$program: the judge took $elapsed ms, more than the wall clock limit of $wall s plus 2 s"
    else
        [ "$score" -eq 0 ] || reason=
        echo "ok   $program: $(printf '%s\n' "$row" | sed 's/  */ /g')${reason:+ /${reason#    }/} ($elapsed ms)"
    fi
    no_leftovers "$program"
}


# The row's columns, counted from its end: time "ms" cpu "ms" memory "MiB".
wall_column() { grep '^worked ' "$work/table" | awk '{ print $(NF - 5) }'; }
cpu_column() { grep '^worked ' "$work/table" | awk '{ print $(NF - 3) }'; }
memory_column() { grep '^worked ' "$work/table" | awk '{ print $(NF - 1) }'; }
# Where the run's memory is limited by its group alone, running out of it
# is an out-of-memory kill, "Memory limit"; else a refused allocation,
# which the program takes as it will.
case $whole_run in
*memory*) out_of_memory='Memory limit' ;;
*) out_of_memory='Run error \(.*\)' ;;
esac

# The readers find no solution and are judged on what they wrote (nothing),
# or fail on their own.
expect read_through_stdin 'Wrogn output|Run error \(1\)'
expect read_through_cases_path 'Wrogn output|Run error \(1\)'
expect read_through_parent 'Wrogn output|Run error \(1\)'
expect write_into_cases 'Wrogn output|Run error \([0-9]+\)'
expect connect_to_listener 'Wrogn output|Run error \([0-9]+\)'
expect write_without_end 'Output limit'
expect allocate_without_end "$out_of_memory"
expect fill_scratch_space 'Run error \(3\)'
expect fake_exit_status:124 'Run error \(124\)'
# An exit status above 128 is a status, not a signal.
expect fake_exit_status:153 'Run error \(153\)'
# Programs that wait (asleep or stopped) are ended by the wall clock; those
# that burn CPU time, by their CPU time, with the wall clock far off
# (WALL=5, the judge's own for -t 2): among them 64 processes that go on
# forking at the process limit, each refused fork costing CPU time.
expect child_left_running 'Time limit \(wall clock\)'
WALL=5 expect fork_without_end 'Time limit \(CPU\)|Run error \([0-9]+\)'
expect stop_itself 'Time limit \(wall clock\)'
expect ptrace_first_process 'Time limit \(wall clock\)'
expect ptrace_and_detach 'Time limit \(wall clock\)'
# Stopped by the CPU time of its threads, long before the wall clock:
# that needs two CPUs at least; on one, the threads' time is the wall
# clock's.
cpus=$(nproc)
if [ "$cpus" -ge 2 ]; then
    WALL=5 expect cpu_in_threads 'Time limit \(CPU\)'
    [ "$(cpu_column)" -ge 1900 ] && [ "$(wall_column)" -lt 1900 ] ||
        fail "cpu_in_threads: not stopped by its CPU time: $(grep '^worked ' "$work/table")"
else
    echo "skipped cpu_in_threads: its threads use CPU time faster than the wall clock only on two CPUs or more (given $cpus)"
fi
# The limits line says how memory is limited: for the whole run where a
# memory group holds it (and then not per process as well), else per
# process.
limits=$(grep '^limits: ' "$work/table" || true)
case $whole_run in
*memory*)
    if ! printf '%s\n' "$limits" | grep -q '256 MiB [^;]*whole run' ||
        printf '%s\n' "$limits" | grep -q 'address space'; then
        fail "the limits line does not say that memory is limited for the whole run alone: $limits"
    fi
    ;;
*)
    printf '%s\n' "$limits" | grep -q '256 MiB [^;]*address space per process' ||
        fail "the limits line does not say that memory is limited per process: $limits"
    ;;
esac

# What the judge's own processes hold is out of the program's reach: no
# descriptor of theirs, no usage file to write, no first process to take
# over, no host file behind standard output, no call that reaches into
# another process, no persona, keyring or ring of its own, no environment
# but the judge's.
expect open_descriptors 'Run error \(3\)'
WALL=5 expect fake_usage 'Time limit \(CPU\)'
# Two orphans over the CPU limit before the program's own end: on two CPUs
# or more.
if [ "$cpus" -ge 2 ]; then
    WALL=5 expect orphans_spinning 'Time limit \(CPU\)'
else
    echo "skipped orphans_spinning: its two orphans pass the CPU limit before its end only on two CPUs or more (given $cpus)"
fi
expect reach_first_process 'Run error \(3\)'
# Nor can it re-limit, slow down or signal the first process (whose uid is
# not the program's, as root) and then make it work.
WALL=5 expect limit_first_process 'Wrogn output|Time limit \(CPU\)'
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
# What the program writes reaches the table only shown printable, in the
# reason line that quotes its output (judged wrong) or its errors (a run
# error); and no output, however binary, fails the comparison: it is wrong.
for terminal_status in 0 1; do
    verdict='Wrogn output'
    [ "$terminal_status" -eq 0 ] || verdict="Run error \\($terminal_status\\)"
    expect "terminal_bytes:$terminal_status" "$verdict"
    grep -A 1 '^worked ' "$work/table" | sed -n 2p | grep -q 'owned' ||
        fail "terminal_bytes:$terminal_status: its reason line does not quote what it wrote: $(cat "$work/table")"
done
expect binary_output 'Wrogn output'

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
case $whole_run in
*CPU*)
    # Children that no one waits for are counted all the same.
    WALL=5 expect cpu_in_unwaited_children 'Time limit \(CPU\)'
    [ "$(cpu_column)" -ge 1900 ] ||
        fail "cpu_in_unwaited_children: the CPU column misses its children's time: $(grep '^worked ' "$work/table")"
    ;;
*) echo "skipped cpu_in_unwaited_children: no CPU accounting group can be made here (as $(id -un))" ;;
esac
# A run whose processes are slow to end still ends with its wall clock.
expect many_epoll_watches 'Time limit \(wall clock\)'
[ "$(wall_column)" -le 2500 ] && [ "$elapsed" -le 3000 ] ||
    fail "many_epoll_watches: ended $(wall_column) ms into its run, the judge after $elapsed ms: wanted 2500 and 3000"
# Memory is limited for the whole run where the machine has a memory
# group, and the memory column is the whole run's peak: four processes of
# 20 MiB held at once show at least 70 MiB (the largest process alone
# would show about 20).
case $whole_run in
*memory*)
    expect memory_in_four 'Wrogn output'
    awk -v mib="$(memory_column)" 'BEGIN { exit !(mib >= 70) }' ||
        fail "memory_in_four: the memory column is not the whole run's peak: $(grep '^worked ' "$work/table")"
    expect memory_in_many_places 'Memory limit|Run error \(3\)' -m 64 -o 32
    # Filled with pages that no process maps, the group is still the
    # program's to pay for, never the sandbox's own processes: three times,
    # since which process the kernel picks is its own choice.
    for attempt in 1 2 3; do
        expect fill_unmapped_memory 'Memory limit|Run error \([0-9]+\)|Time limit \(wall clock\)' -m 64 -o 32
    done
    ;;
*)
    echo "skipped memory_in_four, memory_in_many_places, fill_unmapped_memory: no memory control group can be" \
        "made here (as $(id -un))"
    ;;
esac

# The verdicts' own edges: the CPU time used is not cut short of the
# limit; exactly the output limit is no output limit; errors beyond those
# kept do not hold the program up while they fit in the pipe (100 KiB), and
# a megabyte of them, no longer read, holds it until the wall clock.
SCORE=10 WALL=5 expect answer_after_cpu 'Correct solution'
SCORE=10 expect answer_after_errors 'Correct solution'
expect answer_after_blocked_errors 'Time limit \(wall clock\)'
expect exact_output_then_sleep 'Time limit \(wall clock\)'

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
"$judge" --no-sandbox "$work/read_through_cases_path.sh" "$cases" >"$work/table" 2>&1 || true
grep -Eq '^worked +Correct solution +10( |$)' "$work/table" ||
    fail "the reader did not cheat even without the sandbox: $(cat "$work/table")"
# Without the sandbox no memory group measures the run: the memory column
# is its largest process's, one child of about 20 MiB.
"$judge" --no-sandbox -t 2 -w 2 "$work/memory_in_four" "$cases" >"$work/table" 2>&1 || true
if ! grep -Eq '^worked +Wrogn output +0 ' "$work/table" ||
    ! awk -v mib="$(memory_column)" 'BEGIN { exit !(mib >= 18 && mib < 40) }'; then
    fail "memory_in_four without the sandbox: wanted its largest process's 20 MiB: $(cat "$work/table")"
else
    echo "ok   memory_in_four without the sandbox: $(grep '^worked ' "$work/table" | sed 's/  */ /g')"
fi

# A sandbox that cannot start stops the judge before it runs anything. (As
# root bubblewrap runs as the run's keeper user, who must reach it.)
mkdir -m 755 "$work/broken"
# Its message quotes what the sandbox wrote: bytes that a terminal would
# act on (here a new window title and a clear screen) arrive escaped.
printf '#!/bin/sh\nprintf "bwrap: No permissions to create new namespace \\033]0;owned\\007\\033[2J\\n" >&2\nexit 1\n' \
    >"$work/broken/bwrap"
chmod +x "$work/broken/bwrap"
status=0
PATH="$work/broken:$PATH" "$judge" "$work/read_through_parent.sh" "$cases" >"$work/table" 2>"$work/errors" ||
    status=$?
if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q 'sandbox cannot start' "$work/errors"; then
    fail "a broken sandbox: exit $status"
    cat "$work/table" "$work/errors"
elif LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$work/errors" || ! grep -qF '\x1b]0;owned\x07\x1b[2J' "$work/errors"; then
    fail "a broken sandbox: its message is not shown escaped: $(od -c "$work/errors" | head -5)"
fi

# A signal to the judge ends the run in progress at once, and the judge
# exits with 2: SIGINT to its process group (Ctrl-C), SIGTERM to it alone;
# neither the program nor the judge's private folder is left behind.
for signal in INT TERM; do
    started=$(date +%s%N)
    setsid "$judge" -t 5 -w 5 "$work/sleep_long" "$cases" >"$work/table" 2>&1 &
    judge_pid=$!
    sleep 1
    if [ "$signal" = INT ]; then kill -INT "-$judge_pid"; else kill -TERM "$judge_pid"; fi
    status=0
    wait "$judge_pid" || status=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -ne 2 ] || [ "$elapsed" -ge 3000 ]; then
        fail "SIG$signal to the judge: exit $status after $elapsed ms, wanted 2 within 3 s"
    elif [ -n "$(leftovers)" ]; then
        fail "SIG$signal to the judge left the program running"
    elif left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -name 'ticket_judge.*') && [ -n "$left" ]; then
        fail "SIG$signal to the judge left its private folder: $left"
    else
        echo "ok   SIG$signal to the judge: exit $status after $elapsed ms"
    fi
done

# Without the sandbox, a descendant in a session of its own is ended with
# the run, and not waited for.
started=$(date +%s%N)
"$judge" --no-sandbox -t 2 -w 2 "$work/detached_survivor" "$cases" >"$work/table" 2>&1 || true
elapsed=$((($(date +%s%N) - started) / 1000000))
if ! grep -Eq '^worked +Wrogn output +0 ' "$work/table" || [ "$elapsed" -ge 4000 ]; then
    fail "--no-sandbox with a detached descendant: $elapsed ms: $(cat "$work/table")"
elif [ -n "$(leftovers)" ]; then
    fail "--no-sandbox left a detached descendant running"
else
    echo "ok   --no-sandbox, a detached descendant: $elapsed ms"
fi

# Without the sandbox either, one case's CPU time is not the next one's:
# two cases of 1.5 s each under -t 2 are both correct, each charged its own.
mkdir "$work/two_slow"
cp -R "$cases/worked" "$work/two_slow/a_slow"
cp -R "$cases/worked" "$work/two_slow/b_slow"
status=0
"$judge" --no-sandbox -t 2 -w 5 "$work/answer_after_cpu" "$work/two_slow" >"$work/table" 2>&1 || status=$?
second_cpu=$(grep '^b_slow ' "$work/table" | awk '{ print $(NF - 3) }')
if [ "$status" -ne 0 ] || ! grep -Eq '^b_slow +Correct solution +10 ' "$work/table" ||
    [ "${second_cpu:-0}" -ge 1900 ]; then
    fail "--no-sandbox, two cases of 1.5 s CPU each (exit $status): $(cat "$work/table")"
else
    echo "ok   --no-sandbox, two cases of 1.5 s CPU each: the second charged $second_cpu ms"
fi

# A case that hangs does not touch the verdict of the next one.
mkdir "$work/hang first" "$work/hang first/a_hang"
cp -R "$cases/worked" "$work/hang first/b_worked"
printf 'HANG\n' >"$work/hang first/a_hang/input"
: >"$work/hang first/a_hang/solution"
status=0
"$judge" -t 2 -w 2 "$work/hang_on_mark" "$work/hang first" >"$work/table" 2>&1 || status=$?
grep -Eq '^a_hang +Time limit \(wall clock\) +0 ' "$work/table" &&
    grep -Eq '^b_worked +Correct solution +10 ' "$work/table" ||
    fail "a hang before a correct case (exit $status): $(cat "$work/table")"

# A cases folder that the sandbox would show the program is refused before
# anything runs, the system folder named: one inside ROOT's usr/ given with
# -r ROOT (a root of the test's own, with what the judge and a static
# answer need to run), directly or through a link from outside it, and one
# inside the host's /usr (where the test installs a scorer). So is a
# results folder there: the reports it keeps hold the solutions, for a
# later run (of the same judging or the next) to read. The same cases in
# ROOT but outside its system folders are judged: the test has teeth. So
# is a results folder inside the cases folder, which is never written,
# though it is not there yet; and a TMPDIR there brings nothing into it.
sysroot="$work/sysroot"
mkdir -p "$sysroot/usr/share/judge-cases" "$sysroot/cases"
for folder in bin sbin lib lib32 lib64 libx32; do
    [ -L "/$folder" ] || continue
    target=$(readlink "/$folder")
    ln -s "$target" "$sysroot/$folder"
    case $target in
    /*) ;;
    *) mkdir -p "$sysroot/$target" ;;
    esac
done
# The judge is the sandbox's first process: it needs its own libraries
# there (none when it is linked statically).
{ ldd "$(command -v "$judge")" 2>/dev/null || true; } | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i }' |
    sort -u | while IFS= read -r library; do
        mkdir -p "$sysroot$(dirname "$library")"
        cp "$library" "$sysroot$library"
    done
cp -R "$cases/worked" "$sysroot/usr/share/judge-cases/worked"
cp -R "$cases/worked" "$sysroot/cases/worked"
ln -s "$sysroot/usr/share/judge-cases" "$work/cases_in_usr"
# Rows: ROOT (- for the host's), CASES, RESULTS (- for one of the test's).
hidden_rows="$sysroot|$sysroot/usr/share/judge-cases|- $sysroot|$work/cases_in_usr|-
    $sysroot|$sysroot/cases|$sysroot/usr/share/judge-results"
if [ -n "$installed" ]; then
    mkdir "$installed/cases"
    cp -R "$cases/worked" "$installed/cases/worked"
    hidden_rows="$hidden_rows -|$installed/cases|- -|$sysroot/cases|$installed/results"
else
    echo "skipped cases and results inside the host's /usr: a folder there for the test needs root and unshare"
fi
for hidden_row in $hidden_rows; do
    root_given=${hidden_row%%|*} results=${hidden_row##*|}
    folder=${hidden_row#*|}
    folder=${folder%|*}
    set --
    [ "$root_given" = - ] || set -- -r "$root_given"
    [ "$results" != - ] || results="$work/hidden_results"
    rm -rf "$work/hidden_results"
    status=0
    "$judge" "$@" -t 2 -w 2 -d "$results" "$work/static_answer" "$folder" >"$work/table" 2>"$work/errors" ||
        status=$?
    if [ "$status" -ne 2 ] || grep -q '^worked ' "$work/table" || [ -e "$results/worked" ] ||
        ! grep -Eq "(^|[ '\"])/usr([ ,:'\"]|$)" "$work/errors"; then
        fail "cases or results in a system folder shown (root $root_given, cases $folder, results $results):" \
            "exit $status, wanted 2 before any run, /usr named"
        cat "$work/table" "$work/errors"
    else
        echo "ok   refused, in a system folder shown (root $root_given): cases $folder, results $results"
    fi
done
status=0
"$judge" -r "$sysroot" -t 2 -w 2 "$work/static_answer" "$sysroot/cases" >"$work/table" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -Eq '^worked +Correct solution +10 ' "$work/table"; then
    fail "cases in ROOT outside its system folders, with -r ROOT: exit $status: $(cat "$work/table")"
else
    echo "ok   cases in ROOT outside its system folders are judged with -r ROOT"
fi
status=0
"$judge" -t 2 -w 2 -d "$cases/results" "$work/static_answer" "$cases" >"$work/table" 2>"$work/errors" || status=$?
if [ "$status" -ne 2 ] || grep -q '^worked ' "$work/table" || [ -e "$cases/results" ]; then
    fail "a results folder inside the cases folder: exit $status, wanted 2 before any run and no folder made"
    cat "$work/table" "$work/errors"
    rm -rf "$cases/results"
else
    echo "ok   a results folder inside the cases folder is refused: $(cat "$work/errors")"
fi
# Nor does a TMPDIR inside the cases folder bring the judge's own folders
# (its results, when none is given) into it: it refuses, or makes them
# elsewhere.
status=0
TMPDIR="$cases" "$judge" -t 2 -w 2 "$work/static_answer" "$cases" >"$work/table" 2>"$work/errors" || status=$?
made=$(cd "$cases" && find . -mindepth 1 -maxdepth 1 ! -name worked | tr '\n' ' ')
if [ -n "$made" ]; then
    fail "TMPDIR inside the cases folder: the judge made $made in the cases folder (exit $status)"
    find "$cases" -mindepth 1 -maxdepth 1 ! -name worked -exec rm -rf {} +
else
    echo "ok   TMPDIR inside the cases folder: nothing made there (exit $status)"
fi

# Links that another user plants in the case folders of a results folder
# given with -d while the judge runs (root only: the planter is nobody, the
# victim a file of root's; the results folder and its case folders made
# writable for every user beforehand) are replaced, never written through;
# and case folders of the results swapped for links to a folder of root's
# (case_2 and case_3, again and again) are never followed. Each run takes
# 0.3 s, time enough to plant a link for the report the judge writes after
# it.
if [ "$(id -u)" -eq 0 ]; then
    planted="$work/planted" victim="$work/victim"
    mkdir "$work/planted_cases" "$planted" "$victim"
    printf 'root only\n' >"$victim/file"
    chmod 600 "$victim/file"
    chmod 777 "$planted"
    chmod 755 "$victim"
    for copy in 1 2 3; do
        cp -R "$cases/worked" "$work/planted_cases/case_$copy"
        mkdir -m 777 "$planted/case_$copy"
    done
    before=$(cksum <"$victim/file")
    # The planter must be able to plant: the test is worth nothing otherwise.
    setpriv --reuid=65534 --regid=65534 --clear-groups -- ln -s "$victim/file" "$planted/case_1/probe" ||
        fail "planted links: nobody cannot write in the results' case folders"
    rm -f "$planted/case_1/probe"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '
        end=$(($(date +%s) + 8)) moved=0
        while [ "$(date +%s)" -lt "$end" ]; do
            for dir in "$0"/case_*; do
                [ ! -L "$dir" ] || continue
                for name in output errors report meta; do ln -sfn "$1/file" "$dir/$name" 2>/dev/null; done
            done
            for name in case_2 case_3; do
                moved=$((moved + 1))
                [ -L "$0/$name" ] || mv "$0/$name" "$0/.moved_$moved" 2>/dev/null
                ln -sfn "$1" "$0/$name" 2>/dev/null
            done
        done' "$planted" "$victim" &
    planter=$!
    "$judge" -d "$planted" "$work/answer_slowly" "$work/planted_cases" >"$work/table" 2>&1 || true
    kill "$planter" 2>/dev/null || true
    wait "$planter" 2>/dev/null || true
    if [ "$(cksum <"$victim/file")" != "$before" ] || [ "$(ls -A "$victim")" != file ]; then
        fail "the judge wrote through a planted link"
    elif ! grep -Eq '^case_1 +Correct solution +10 ' "$work/table"; then
        fail "planted links: $(cat "$work/table")"
    else
        echo "ok   planted links in the results' case folders"
    fi
else
    echo "skipped planted links: another user to plant them needs root"
fi

# Case folders that another user makes links (root only: the planter is
# nobody, the victim a folder of root's with a case in it, its input marked
# so that the program shows it if fed it): one planted before the judge
# starts is refused before anything runs; one swapped in while the judge
# runs is never followed, neither to feed the program nor to be compared
# with. The victim's files are not even read:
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
# wait_for_file FILE: until FILE is there, 20 s at most.
wait_for_file() {
    tries=0
    while [ ! -e "$1" ] && [ "$tries" -lt 2000 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
}
# judge_then_plant RESULTS GO PROGRAM CASES: judges in the background with
# the results in RESULTS and, once c_1 has its output there, tells the
# planter to go (the file GO); the table in $work/table, the judge's exit
# status in `status`.
judge_then_plant() {
    "$judge" -d "$1" "$3" "$4" >"$work/table" 2>&1 &
    judge_pid=$!
    wait_for_file "$1/c_1/output"
    : >"$2"
    wait "$judge_pid" || status=$?
}
if [ "$(id -u)" -eq 0 ]; then
    victim_case "$work/victim_case"
    victim_before=$(victim_state "$work/victim_case")
    mkdir "$work/linked_cases"
    chmod 777 "$work/linked_cases"
    cp -R "$cases/worked" "$work/linked_cases/a_worked"
    setpriv --reuid=65534 --regid=65534 --clear-groups -- ln -s "$work/victim_case" "$work/linked_cases/b_linked"
    status=0
    "$judge" "$work/answer_or_show_input" "$work/linked_cases" >"$work/table" 2>"$work/errors" || status=$?
    if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q b_linked "$work/errors"; then
        fail "a case folder that is a link: exit $status, wanted 2 with no row and b_linked named"
        cat "$work/table" "$work/errors"
    elif ! victim_untouched "$work/victim_case" "$victim_before"; then
        fail "a case folder that is a link: the judge read or wrote its target: $(victim_state "$work/victim_case")"
    else
        echo "ok   a case folder that is a link is refused"
    fi

    # Once c_1 has its output in the results folder (the test, which can
    # see it, tells the planter: swap.go), the planter swaps c_2 to c_4 for
    # links to the victim, again and again, links most of the time; it exits
    # with 0 when it swapped at all, and stops when told (swap.stop) or
    # after 20 s.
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
        until [ -e "$2.go" ] || [ -e "$2.stop" ] || [ "$(date +%s)" -ge "$end" ]; do sleep 0.01; done
        while [ ! -e "$2.stop" ] && [ "$(date +%s)" -lt "$end" ]; do
            for case in c_2 c_3 c_4; do mv "$case" ".$case" && ln -s "$1" "$case" && swaps=$((swaps + 1)); done
            sleep 0.1
            for case in c_2 c_3 c_4; do rm "$case" && mv ".$case" "$case"; done
        done
        [ "$swaps" -gt 0 ]' "$swapped" "$work/swap_victim" "$work/swap" &
    planter=$!
    status=0
    judge_then_plant "$work/swapped_results" "$work/swap.go" "$work/answer_or_show_input" "$swapped"
    : >"$work/swap.stop"
    planter_status=0
    wait "$planter" || planter_status=$?
    if [ "$planter_status" -ne 0 ]; then
        fail "swapped case folders: the planter never swapped one (exit $planter_status)"
    elif ! victim_untouched "$work/swap_victim" "$victim_before"; then
        fail "swapped case folders: the judge read or wrote the victim: $(victim_state "$work/swap_victim")"
    elif grep -rl 'ROOT ONLY' "$swapped" "$work/swapped_results" "$work/table"; then
        fail "swapped case folders: a root-only file was fed to the program or compared with (exit $status)"
        cat "$work/table"
    elif ! grep -Eq '^c_1 +Correct solution +10 ' "$work/table"; then
        fail "swapped case folders: exit $status: $(cat "$work/table")"
    else
        echo "ok   case folders swapped for links while the judge runs (exit $status)"
    fi
    no_leftovers "swapped case folders"

    # The folder that holds the cases, swapped for a link to a root-only
    # folder with a case of the same name once c_1 has its output (the test
    # tells the planter: parent.go): the judge goes on in the folder it
    # started in, and never reaches the victim.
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
        until [ -e "$2.go" ] || [ "$(date +%s)" -ge "$end" ]; do sleep 0.01; done
        mv "$0/cases" "$0/cases.real" && ln -s "$1" "$0/cases"' "$parent" "$work/victim_parent" "$work/parent" &
    planter=$!
    status=0
    judge_then_plant "$work/parent_results" "$work/parent.go" "$work/answer_slowly" "$parent/cases"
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
        "$judge" -t 5 -w 5 -o 1 "$work/hog_$resource" "$work/hog_cases" >"$work/hog_table" 2>&1 &
        hog=$!
        sleep 0.5
        status=0
        rm -rf "$work/use_results"
        "$judge" -t 2 -w 2 -o 1 -d "$work/use_results" "$work/use_$resource" "$work/use_cases" >"$work/table" 2>&1 ||
            status=$?
        wait "$hog" || true
        if ! grep -Eq '^worked +Run error \(3\) +0 ' "$work/hog_table"; then
            fail "$resource: the run that takes it all was not refused more: $(cat "$work/hog_table")"
        elif [ "$status" -ne 0 ] || ! grep -Eq '^worked +Correct solution +10 ' "$work/table"; then
            fail "$resource: the run beside one that took it all (exit $status): $(cat "$work/table")" \
                "$(cat "$work/use_results/worked/errors" 2>/dev/null)"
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
