#!/bin/sh
# The runner's own edges (judge/runner/), each seen where a verdict
# alone would hide it: the state a program starts in (signals, limits,
# capabilities); an orphan left asleep ending with the run; memory and
# processes limited for the whole run; the CPU time cut at the limit plus
# a poll's worth; the wall clock and the CPU time apart, in fractions of
# a second; output and errors kept to their caps; SIGHUP, SIGINT
# and SIGTERM to the runner; what a program left in its pipes read to the
# end; no control group of a run left behind; and no process either.
#
# Most runs call `judge_runner run` (the judge's runner on its own)
# directly, in a sandbox laid out as ticket_judge lays out a case's, for
# the meta file and the output files as the runner writes them; the
# runner (and bubblewrap) are found on PATH, ticket_judge, for the one
# case it judges, in TICKET_JUDGE (else on PATH). Leftovers are found by
# executable: every program here is built with an identifier of this
# run, so only this run's own processes can match its bytes, and only
# those are ever ended.
#   runner_edges.sh EXAMPLES_DIR ANSWER_CHECKER
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 checker=$2
here=$(cd "$(dirname "$0")" && pwd)
judge=${TICKET_JUDGE:-ticket_judge}
runner=$(command -v judge_runner) || {
    echo "FAIL judge_runner is not on PATH"
    exit 1
}
bwrap=$(command -v bwrap) || {
    echo "FAIL bubblewrap (bwrap) is not installed"
    exit 1
}

# bubblewrap's user namespace options where the judge of the same tree
# gives them itself (judge/*.cpp, beside its runner); a runner that makes
# the run's users gives them itself (judge/runner/outside.cpp).
bwrap_users=
if grep -qs -- '--disable-userns' "$examples"/../judge/*.cpp; then
    bwrap_users="--unshare-user --disable-userns --uid 65534 --gid 65534"
fi

# What the machine's control groups give a run: memory, processes, CPU.
"$runner" probe >"$work/probe" &
own_runners="$! "
wait "$!"
probe=$(cat "$work/probe")
case $probe in
*memory*) memory_promised=yes ;;
*) memory_promised=no ;;
esac

# The limits of a run unless a row says otherwise: ticket_judge's with
# -t 2 -w 2 -o 1 (the runner's wall clock is its CPU limit unless told).
time_limit=2 memory_bytes=$((256 << 20)) output_limit=$((1 << 20)) errors_limit=65536 processes=64
# What the sandbox is shown (readable by every user, as the judge's
# private folder): the runner as its first process, and each program.
box="$work/box"
mkdir "$box"
chmod 711 "$work"
chmod 755 "$box"
cp "$runner" "$box/init"
mkdir "$work/cases"
cp -R "$examples/cases/worked" "$work/cases/worked"
rm -f "$work/cases/worked/output" "$work/cases/worked/errors" "$work/cases/worked/report"

# The control groups of runs on the machine, one a line: a run's group is
# made under the caller's own, at any depth.
run_groups() {
    find /sys/fs/cgroup -mindepth 2 -maxdepth 8 -type d -name 'judge-run-*' -prune 2>/dev/null | sort
}
run_groups >"$work/groups_before"

run_id="$$-$(date +%s%N)"
built=
build() { # NAME SOURCE [CC_OPTIONS...]
    name=$1 source=$2
    shift 2
    cc -O1 -DRUN_ID="\"$run_id\"" "$@" -o "$box/$name" "$here/hostile/$source" -lpthread
    built="$built $name"
}
answer=$(sed -e 's/.*/"&\\n"/' "$work/cases/worked/solution" | tr -d '\n')
# Where a memory group holds the run's memory, no process has an address
# space limit as well.
start_space=$((64 << 20))
[ "$memory_promised" = no ] || start_space=0
build start_state edge_start_state.c -DMEMORY_BYTES=$start_space -DPROCESSES=5
build start_state_bare edge_start_state.c -DMEMORY_BYTES=$((64 << 20)) -DWITHOUT_SANDBOX
build answer_and_sleeper edge_answer_and_sleeper.c -DANSWER="$answer"
build memory_in_four edge_touch_memory.c -DCHILDREN=4 -DEACH_MIB=25
build memory_in_one edge_touch_memory.c -DCHILDREN=1 -DEACH_MIB=100
build count_processes edge_count_processes.c -DMOST=20
build four_spinners edge_four_spinners.c
build flood edge_flood.c
build marked_sleep edge_marked_sleep.c
build big_answer edge_big_answer.c
chmod 555 "$box"/*
built_sizes=$(for name in $built; do stat -c %s "$box/$name"; done | tr '\n' ' ')

# The process ids of every process that runs one of this run's binaries.
leftovers() { running_built "$box"; }


# start_run NAME [RUNNER_OPTIONS...]: starts the runner in the background
# on the program built as NAME, in the sandbox as ticket_judge lays it out
# (NAME ending in _bare: without it), with the meta file, output and
# errors in $work/run/; later options override the limits above. Sets
# runner_pid.
start_run() {
    name=$1
    shift
    rm -rf "$work/run"
    mkdir "$work/run"
    : >"$work/run/input"
    set -- "$runner" run --meta "$work/run/meta" --input "$work/run/input" --output "$work/run/output" \
        --errors "$work/run/errors" --time "$time_limit" --memory "$memory_bytes" --output-limit "$output_limit" \
        --errors-limit "$errors_limit" --processes "$processes" "$@"
    case $name in
    *_bare) set -- "$@" -- "$box/$name" ;;
    *)
        scratch_files=$((output_limit / 4096))
        # shellcheck disable=SC2086 # options, one a word
        set -- "$@" --scratch /work --scratch /tmp --scratch /dev/shm --scratch-bytes "$output_limit" \
            --scratch-files "$scratch_files" --sandbox /sandbox/init /sandbox/program -- \
            "$bwrap" --unshare-all $bwrap_users --new-session --die-with-parent
        for folder in usr etc bin sbin lib lib32 lib64 libx32; do
            if [ -L "/$folder" ]; then
                set -- "$@" --symlink "$(readlink "/$folder")" "/$folder"
            elif [ -d "/$folder" ]; then
                set -- "$@" --ro-bind "/$folder" "/$folder"
            fi
        done
        set -- "$@" --proc /proc --dev /dev --size "$output_limit" --tmpfs /dev/shm --size "$output_limit" \
            --tmpfs /tmp --size "$output_limit" --tmpfs /work --chdir /work \
            --perms 0755 --dir /sandbox --ro-bind "$box/$name" /sandbox/program --ro-bind "$box/init" /sandbox/init \
            --remount-ro /dev --remount-ro / --clearenv --setenv PATH /usr/bin:/bin --setenv HOME /work \
            --setenv TMPDIR /tmp
        ;;
    esac
    "$@" </dev/null &
    runner_pid=$!
    own_runners="$own_runners $runner_pid"
}

# finish_run: waits for the runner started last. Sets runner_status and
# meta (the meta file's lines joined by blanks).
finish_run() {
    runner_status=0
    wait "$runner_pid" || runner_status=$?
    meta=$(tr '\n' ' ' 2>/dev/null <"$work/run/meta" || true)
}

# wait_for_output: waits (5 s at most) until the run started last has
# written something that its runner has kept.
wait_for_output() {
    tries=0
    while [ ! -s "$work/run/output" ] && [ "$tries" -lt 250 ]; do
        sleep 0.02
        tries=$((tries + 1))
    done
}

# run NAME [RUNNER_OPTIONS...]: one run to its end (start_run, finish_run).
run() {
    start_run "$@"
    finish_run
}

# meta_value KEY: the value of KEY in the last run's meta file, or nothing.
meta_value() {
    sed -n "s/^$1://p" "$work/run/meta" 2>/dev/null | head -n 1
}

# expect_meta WHAT PATTERN: the last run's runner exited with 0 and its
# meta file, as one line, matches the extended PATTERN.
expect_meta() {
    if [ "$runner_status" -ne 0 ] || ! printf '%s\n' "$meta" | grep -Eq "$2"; then
        fail "$1: runner exit $runner_status, meta '$meta', wanted /$2/; errors: $(head -c 600 "$work/run/errors")"
        return 1
    fi
    echo "ok   $1: $meta"
}

# no_status WHAT: the last run's meta file has no status: the program
# ended by itself, and well.
no_status() {
    [ -n "$(meta_value status)" ] || return 0
    fail "$1: status $(meta_value status) for a run that ended well: '$meta'"
    return 1
}

# size_of FILE: its size in bytes, 0 when there is none.
size_of() {
    stat -c %s "$1" 2>/dev/null || echo 0
}

# Seconds with three decimals as whole milliseconds.
milliseconds() {
    echo $((${1%.*} * 1000 + 1${1#*.} - 1000))
}

# meta_ms KEY: the last run's KEY (seconds) as whole milliseconds, 0 when
# its meta file has none.
meta_ms() {
    value=$(meta_value "$1")
    milliseconds "${value:-0.000}"
}

# The state the program starts in: signals at their defaults and none
# blocked (the runner itself ignores SIGPIPE and blocks the signals it
# reads, and the first process blocks SIGCHLD), RLIMIT_AS the memory
# limit (in the sandbox, where a memory group holds the run's memory:
# none), RLIMIT_CORE 0, and in the sandbox a process limit, 64
# descriptors and no capability anywhere, even in the first process.
for row in "start_state --memory $((64 << 20)) --processes 5" "start_state_bare --memory $((64 << 20))"; do
    # shellcheck disable=SC2086 # a row: a name and its options
    run $row
    expect_meta "${row%% *}: starts in a clean state" '(^| )exitcode:3 ' || true
done

# An orphan asleep in a session of its own ends with the run: the
# answer is judged at once, long before the wall clock of 5 s.
status=0
run_groups >"$work/groups_before_judge"
started=$(date +%s%N)
"$judge" -t 5 -w 5 -o 1 -d "$work/results" "$box/answer_and_sleeper" "$work/cases" >"$work/table" 2>&1 ||
    status=$?
elapsed=$((($(date +%s%N) - started) / 1000000))
# The groups made meanwhile are the judge's runs' (named after processes
# that are not this script's children).
run_groups | comm -13 "$work/groups_before_judge" - >"$work/groups_of_judge"
if [ "$status" -ne 0 ] || ! grep -Eq '^worked +Correct solution +10 ' "$work/table" || [ "$elapsed" -gt 2500 ]; then
    fail "answer_and_sleeper: exit $status after $elapsed ms, wanted Correct solution within 2.5 s: $(cat "$work/table")"
else
    echo "ok   answer_and_sleeper: Correct solution after $elapsed ms"
fi
no_leftovers answer_and_sleeper

# Memory for the whole run: 100 MiB under -m 64, in one process and in
# four of 25 MiB. Wherever the probe promises memory, and as root wherever
# a memory hierarchy (v1) is mounted read-write, the group must be there,
# never skipped: the meta file's cg-mem line, a peak no higher than the
# limit, and both runs ended by the out-of-memory killer (cg-oom-killed,
# the judge's "Memory limit"), the group being the only memory limit.
# Without a group, the one process is stopped by its address space.
memory_hierarchy=no
if [ "$(id -u)" -eq 0 ] &&
    awk '$3 == "cgroup" && $4 ~ /(^|,)memory(,|$)/ && $4 ~ /(^|,)rw(,|$)/ { found = 1 } END { exit !found }' \
        /proc/self/mounts; then
    memory_hierarchy=yes
fi
[ "$memory_hierarchy" = no ] || [ "$memory_promised" = yes ] ||
    fail "the probe promises no memory limit ('$probe') though root has a memory hierarchy here"
for name in memory_in_one memory_in_four; do
    run "$name" --memory $((64 << 20))
    expect_meta "$name: 100 MiB under 64 MiB" '(^| )(exitcode:3 .*status:RE|exitsig:9 .*status:SG)( |$)' || true
    peak=$(meta_value cg-mem)
    if [ "$memory_promised" = yes ] || [ "$memory_hierarchy" = yes ]; then
        if [ -z "$peak" ]; then
            fail "$name: the memory limit is promised, but the meta file has no cg-mem line: '$meta'"
        elif [ "$peak" -gt 65536 ]; then
            fail "$name: the run's memory peaked at $peak KiB, above its limit of 65536 KiB"
        elif [ "$(meta_value cg-oom-killed)" != 1 ]; then
            fail "$name: not ended by the out-of-memory killer under its group's limit: '$meta'"
        fi
    else
        echo "     $name: no memory control group here (as $(id -un)): the whole run's memory is not limited"
    fi
done
no_leftovers "the memory runs"

# Processes: with -p 5 the program has exactly 5 processes at once, itself
# included, where the processes are limited for the whole run (the limit
# counts the sandbox's own two processes on top), and while it holds them
# its run's pids group has a limit of at most 5 + 2: the per-user process
# limit alone, which counts the same processes, must not be all there is.
case $probe in
*processes*)
    start_run count_processes --processes 5
    wait_for_output
    group_limit=
    for group in $(run_groups | grep "/judge-run-$runner_pid\(-\|\$\)"); do
        [ ! -f "$group/pids.max" ] || group_limit=$(cat "$group/pids.max")
    done
    finish_run
    got=$(cat "$work/run/output" 2>/dev/null || true)
    if expect_meta count_processes '(^| )exitcode:0 ' && no_status count_processes && [ "$got" != 5 ]; then
        fail "count_processes: $got processes at once under -p 5, wanted exactly 5"
    fi
    case $group_limit in
    '' | *[!0-9]*) fail "count_processes: the run's pids group has no limit: '$group_limit'" ;;
    *) [ "$group_limit" -le 7 ] || fail "count_processes: the run's pids group allows $group_limit processes under -p 5" ;;
    esac
    ;;
*) echo "skipped count_processes: no pids control group here (as $(id -un))" ;;
esac
no_leftovers count_processes

# Four spinning processes under -t 2: the runner reads the group's CPU
# time every 20 ms (kGroupPollUs in judge/runner/outside.cpp), in
# which four processes use 80 ms; with 10 ms each (40 ms) for the stop to
# reach them (the runner's wake-up, the first process's kill, their end),
# no run may be charged more than 2 s + 4 x 20 ms + 40 ms = 2.120 s. Each
# spinner starts at a phase of its own against the polls; a poll of every
# 40 ms allows up to 2.160 s and more, and goes past 2.120 s in about one
# run of three: sixteen runs miss it about once in a thousand. Without a
# CPU group the run's CPU time is not watched as it goes: skipped.
case $probe in
*CPU*)
    spin_bound_ms=$((time_limit * 1000 + 4 * 20 + 40))
    worst=0 spins=
    for round in $(seq 16); do
        run four_spinners
        if [ "$(meta_value status)" != TO ]; then
            fail "four_spinners, run $round: not a time limit: '$meta'"
            break
        fi
        cpu_ms=$(milliseconds "$(meta_value time)")
        [ "$cpu_ms" -le "$worst" ] || worst=$cpu_ms
        spins="$spins $cpu_ms"
    done
    if [ "$worst" -gt "$spin_bound_ms" ]; then
        fail "four_spinners: charged $worst ms under -t $time_limit, more than $spin_bound_ms ms"
    else
        echo "ok   four_spinners: at most $worst ms of CPU time in 16 runs (bound $spin_bound_ms ms):$spins"
    fi
    ;;
*) echo "skipped four_spinners: no CPU accounting group here (as $(id -un))" ;;
esac
no_leftovers four_spinners

# The two clocks apart: --wall alone ends a sleeper, at its own time,
# though its CPU limit is far off; --time with decimals ends spinners at
# its fraction of a second (and a poll's worth, as above), though their
# wall clock is far off.
run marked_sleep --time 5 --wall 0.5
wall_ms=$(meta_ms time-wall)
if ! printf '%s\n' "$meta" | grep -q 'status:TO' || [ "$(meta_value message)" != "wall clock limit" ] ||
    [ "$wall_ms" -lt 500 ] || [ "$wall_ms" -gt 1100 ]; then
    fail "marked_sleep under --time 5 --wall 0.5: '$meta', wanted the wall clock limit after 0.5 to 1.1 s"
else
    echo "ok   marked_sleep under --time 5 --wall 0.5: the wall clock limit after $wall_ms ms"
fi
no_leftovers "marked_sleep under --wall"
case $probe in
*CPU*)
    run four_spinners --time 0.5 --wall 5
    cpu_ms=$(meta_ms time)
    wall_ms=$(meta_ms time-wall)
    spin_bound_ms=$((500 + 4 * 20 + 40))
    if ! printf '%s\n' "$meta" | grep -q 'status:TO' || [ "$(meta_value message)" != "CPU time limit" ] ||
        [ "$cpu_ms" -lt 500 ] || [ "$cpu_ms" -gt "$spin_bound_ms" ] || [ "$wall_ms" -ge 2000 ]; then
        fail "four_spinners under --time 0.5 --wall 5: '$meta', wanted the CPU time limit at 500 to $spin_bound_ms ms"
    else
        echo "ok   four_spinners under --time 0.5 --wall 5: the CPU time limit at $cpu_ms ms" \
            "($wall_ms ms of wall clock)"
    fi
    ;;
*) echo "skipped four_spinners under --time 0.5: no CPU accounting group here (as $(id -un))" ;;
esac
no_leftovers "four_spinners under --time 0.5"

# Flooded errors, then output: neither file is kept past its cap.
run flood
expect_meta flood 'status:OL' || true
output_size=$(size_of "$work/run/output") errors_size=$(size_of "$work/run/errors")
[ "$output_size" -le "$output_limit" ] || fail "flood: $output_size bytes of output kept, above the limit $output_limit"
[ "$errors_size" -le "$errors_limit" ] || fail "flood: $errors_size bytes of errors kept, above the cap $errors_limit"
no_leftovers flood

# A signal to the runner ends the run at once, and the runner exits
# with 2; nothing is left running.
for signal in HUP INT TERM; do
    start_run marked_sleep --time 10
    wait_for_output
    sent=$(date +%s%N)
    kill "-$signal" "$runner_pid" || true
    finish_run
    after=$((($(date +%s%N) - sent) / 1000000))
    if [ "$runner_status" -ne 2 ] || [ "$after" -gt 1500 ]; then
        fail "SIG$signal to the runner: exit $runner_status $after ms after it, wanted 2 within 1.5 s"
    else
        echo "ok   SIG$signal to the runner: exit 2 after $after ms"
    fi
    no_leftovers "SIG$signal to the runner"
done

# What the program left in its pipes when it ended is read to the end,
# though the runner was held up (stopped here) until the sandbox had
# ended: 1 MiB of output in a pipe enlarged to hold it, exactly the output
# limit (no output limit), and 60000 bytes of errors.
start_run big_answer --time 5
wait_for_output
kill -STOP "$runner_pid" || true
sleep 1
kill -CONT "$runner_pid" || true
finish_run
if expect_meta big_answer '(^| )exitcode:0 ' && no_status big_answer; then
    output_size=$(size_of "$work/run/output") errors_size=$(size_of "$work/run/errors")
    [ "$output_size" -eq $((1 << 20)) ] || fail "big_answer: $output_size bytes of output of 1048576"
    [ "$errors_size" -eq 60000 ] || fail "big_answer: $errors_size bytes of errors of 60000"
fi
no_leftovers big_answer

# No control group of this test's runs is left once its runner is gone:
# a runner's group is named after its pid (those started here) or was made
# while the judge ran (its runs'). A runner removes its groups before it
# exits, so one whose runner is gone and that is still there was left
# behind; it is removed here.
run_groups | comm -13 "$work/groups_before" - | while IFS= read -r group; do
    owner=${group##*/judge-run-}
    owner=${owner%%-*}
    case " $own_runners " in
    *" $owner "*) ;;
    *) grep -qxF "$group" "$work/groups_of_judge" || continue ;;
    esac
    ! kill -0 "$owner" 2>/dev/null || continue
    [ -d "$group" ] || continue
    echo "$group"
    rmdir "$group" 2>/dev/null || true
done >"$work/groups_left"
[ ! -s "$work/groups_left" ] ||
    fail "$(wc -l <"$work/groups_left") control groups left behind: $(head -n 3 "$work/groups_left" | tr '\n' ' ')..."
[ "$failures" -eq 0 ]
