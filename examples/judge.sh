#!/bin/sh
# judge.sh: runs a program under test on every case of a folder, each run in
# its own sandbox, judges each output with answer_checker, and prints a
# table of verdicts.
#
#   judge.sh [OPTIONS] PROGRAM CASES_DIR
#
# CASES_DIR holds one folder per case, each with `input` (fed to PROGRAM on
# standard input through a pipe) and `solution` (the reference output).
# PROGRAM's standard output is saved beside them as `output`, the first
# 64 KiB of its standard error as `errors`, and the checker's report as
# `report`.
#
# Output: a line of the limits, then a row per case (name, verdict, score,
# wall time, CPU time of all its processes, peak memory of its largest
# process), then the total. Verdicts come from what happened, never from
# the program's exit status alone: "Time limit" when the wall clock ran out
# or the run's processes together used more CPU time than allowed, "Output
# limit" when the output reached its limit, "Run error (...)" for any other
# non-zero exit, else the checker's "Correct solution" or "Wrogn output",
# or "Judge error" when the checker could not judge the case (its message
# goes to standard error).
#
# Exit status, as diff's: 0 when every case is correct, 1 when any is not,
# 2 on trouble: a usage error, a case that could not be judged, or a setup
# that cannot work (no checker, no program, no cases, no sandbox), which is
# found and reported on standard error before anything runs.
#
# The sandbox (bubblewrap): the program runs as the user nobody in new
# namespaces (no network, its own process tree, no further user
# namespaces), with an empty environment but PATH, HOME and TMPDIR, no open
# descriptor but 0, 1 and 2, and ptrace refused. It sees the system folders
# read-only (the host's, or ROOT's with -r) with every installed
# ticket_scorer and answer_checker hidden, its own copy at /sandbox/program,
# and sized scratch folders /work (its working folder), /tmp and /dev/shm.
# When a limit is reached the sandbox is ended from outside, through its
# process namespace, so nothing the program started outlives its case.
set -eu

# A clean start: nothing that this script starts inherits a descriptor of
# the caller's but 0, 1 and 2. The shell can close 3 to 9 itself (each run
# does), but cannot name descriptors above 9: when the caller passed any,
# the script starts again through perl, which closes all of them.
if ls /proc/self/fd 2>/dev/null | grep -q '^[0-9][0-9]'; then
    command -v perl >/dev/null 2>&1 ||
        { echo "judge.sh: descriptors above 9 are open, and there is no perl to close them" >&2; exit 2; }
    exec perl -e 'opendir(my $fds, "/proc/self/fd") or die "judge.sh: /proc/self/fd: $!\n";
                  my @open = grep { /^\d+$/ && $_ > 2 } readdir $fds;
                  closedir $fds;
                  POSIX::close($_) for @open;
                  exec { $ARGV[0] } @ARGV or die "judge.sh: cannot start again: $!\n"' -MPOSIX -- /bin/sh "$0" "$@"
fi

usage() {
    cat <<'USAGE'
usage: judge.sh [OPTIONS] PROGRAM CASES_DIR
  -t SECONDS    time limit: wall clock, and CPU time of the whole run (10)
  -m MIB        memory limit of each process (address space), 0: none (256)
  -o MIB        output limit; also the size of /work, /tmp and /dev/shm (64)
  -p COUNT      processes in the sandbox (64)
  -c CHECKER    the answer_checker to judge with (answer_checker on PATH)
  -r ROOT       show the program ROOT's system folders instead of the host's
                (ROOT must hold /usr/bin/time and prlimit)
  -e NAME=VALUE add a variable to the program's environment (repeatable)
  --no-sandbox  run PROGRAM as yourself, with the time and output limits only
  -h, --help    print this help
Exit status: 0 every case correct, 1 some case not, 2 trouble.
USAGE
}

# Trouble: one line on standard error, status 2.
trouble() {
    echo "judge.sh: $1" >&2
    exit 2
}

usage_error() {
    echo "judge.sh: $1" >&2
    usage >&2
    exit 2
}

# The variables given with -e, as bwrap options and as assignments, one a
# line.
variables= assignments=
add_variable() {
    case $1 in
    [A-Za-z_]*=*) ;;
    *) usage_error "not NAME=VALUE: '$1'" ;;
    esac
    case ${1%%=*} in
    *[!A-Za-z0-9_]*) usage_error "not a variable name: '${1%%=*}'" ;;
    esac
    case $1 in
    *'
'*) usage_error "a variable's value cannot hold a line feed" ;;
    esac
    variables="$variables--setenv
${1%%=*}
${1#*=}
"
    assignments="$assignments$1
"
}

seconds=10
memory_mib=256
output_mib=64
processes=64
checker=answer_checker
root=
sandbox=yes
errors_cap=65536
nobody=65534
inside=/sandbox/program
gnu_time=/usr/bin/time
cpu_slack_ms=100

while [ "$#" -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --no-sandbox) sandbox=no ;;
    -t | -m | -o | -p | -c | -r | -e)
        [ "$#" -ge 2 ] || usage_error "option $1 needs a value"
        case $1 in
        -t) seconds=$2 ;;
        -m) memory_mib=$2 ;;
        -o) output_mib=$2 ;;
        -p) processes=$2 ;;
        -c) checker=$2 ;;
        -r) root=$2 ;;
        -e) add_variable "$2" ;;
        esac
        shift
        ;;
    --)
        shift
        break
        ;;
    -?*) usage_error "unknown option $1" ;;
    *) break ;;
    esac
    shift
done
[ "$#" -eq 2 ] || usage_error "needs a PROGRAM and a CASES_DIR"
program=$1
cases=${2%/}
for number in "$seconds" "$memory_mib" "$output_mib" "$processes"; do
    case $number in
    '' | *[!0-9]*) usage_error "not a whole number: '$number'" ;;
    esac
done
[ "$seconds" -gt 0 ] || usage_error "the time limit must be at least 1 second"
[ "$output_mib" -gt 0 ] || usage_error "the output limit must be at least 1 MiB"
[ "$processes" -gt 0 ] || usage_error "the process limit must be at least 1"
output_bytes=$((output_mib * 1024 * 1024))
memory_bytes=unlimited
[ "$memory_mib" -eq 0 ] || memory_bytes=$((memory_mib * 1024 * 1024))

# Everything that can be found wrong before running is found now.
check_setup() {
    case $checker in
    */*) [ -e "$checker" ] || trouble "no such checker: $checker" ;;
    *) checker=$(command -v "$checker") || trouble "no checker: $checker is not on PATH (give one with -c)" ;;
    esac
    [ -f "$checker" ] && [ -x "$checker" ] || trouble "the checker is not an executable file: $checker"
    [ -f "$program" ] || trouble "no such program: $program"
    [ -r "$program" ] || trouble "cannot read the program: $program"
    [ "$sandbox" = yes ] || [ -x "$program" ] || trouble "the program is not executable: $program"
    [ -d "$cases" ] || trouble "no such cases folder: $cases"
    found=0
    for case_dir in "$cases"/*/; do
        [ -d "$case_dir" ] || continue
        found=$((found + 1))
        [ -f "$case_dir/input" ] || trouble "case $(basename "$case_dir") has no input file"
        [ -f "$case_dir/solution" ] || trouble "case $(basename "$case_dir") has no solution file"
    done
    [ "$found" -gt 0 ] || trouble "no cases in $cases (a case is a folder with input and solution)"
    [ -x "$gnu_time" ] || trouble "needs GNU time at $gnu_time (Debian package time)"
    if [ -n "$root" ]; then
        [ "$sandbox" = yes ] || usage_error "-r needs the sandbox"
        [ -d "$root/usr" ] || trouble "not a system root (no usr folder): $root"
        [ -x "$root$gnu_time" ] || trouble "the system root has no $gnu_time, which starts the program: $root"
        root=$(cd "$root" && pwd)
    fi
    if [ "$sandbox" = yes ]; then
        bwrap=$(command -v bwrap) ||
            trouble "bubblewrap (bwrap) is not installed; install it, or pass --no-sandbox for a trusted program"
    fi
}

# The sandbox's seccomp filter, for bwrap --seccomp: refuses ptrace and the
# calls that read or write another process's memory, so the program cannot
# take hold of the sandbox's first process, and kills a process that makes
# system calls of another ABI (i386 on x86-64, say) that the filter would
# not see. Prints nothing where the system call numbers are not known here.
seccomp_filter() {
    case $(uname -m) in
    x86_64) arch=0xc000003e ptrace=101 vm_read=310 vm_write=311 ;;
    aarch64) arch=0xc00000b7 ptrace=117 vm_read=270 vm_write=271 ;;
    *) return 0 ;;
    esac
    load=0x20 equal=0x15 at_least=0x35 return=0x06
    bpf "$load" 0 0 4 # the ABI
    bpf "$equal" 1 0 "$arch"
    bpf "$return" 0 0 0x80000000 # kill the process
    bpf "$load" 0 0 0            # the system call's number
    bpf "$at_least" 4 0 0x40000000 # x32 calls on x86-64: refused
    bpf "$equal" 3 0 "$ptrace"
    bpf "$equal" 2 0 "$vm_read"
    bpf "$equal" 1 0 "$vm_write"
    bpf "$return" 0 0 0x7fff0000 # allow
    bpf "$return" 0 0 0x00050001 # fail with EPERM
}

# One classic BPF instruction (code, jump if true, jump if false, constant)
# in the little-endian layout of struct sock_filter.
bpf() {
    printf "$(little_endian 2 "$1")$(little_endian 1 "$2")$(little_endian 1 "$3")$(little_endian 4 "$4")"
}

little_endian() {
    bytes=$1 value=$(($2))
    while [ "$bytes" -gt 0 ]; do
        printf '\\%03o' $((value & 255))
        value=$((value >> 8))
        bytes=$((bytes - 1))
    done
}

# The bubblewrap options that lay out the program's file system: ROOT's (or
# the host's) system folders read-only, symbolic links where the root has
# them (so /bin and /usr/bin are one folder), installed reference tools
# hidden, sized scratch folders, and nothing else writable.
sandbox_mounts() {
    for folder in usr etc bin sbin lib lib32 lib64 libx32; do
        if [ -L "$root/$folder" ]; then
            printf '%s\n' --symlink "$(readlink "$root/$folder")" "/$folder"
        elif [ -d "$root/$folder" ]; then
            printf '%s\n' --ro-bind "$root/$folder" "/$folder"
        fi
    done
    reference_tools | while IFS= read -r tool; do
        printf '%s\n' --ro-bind /dev/null "$tool"
    done
    printf '%s\n' --proc /proc --dev /dev \
        --size "$output_bytes" --tmpfs /dev/shm --size "$output_bytes" --tmpfs /tmp \
        --size "$output_bytes" --tmpfs /work --chdir /work \
        --ro-bind "$jail/program" "$inside" --remount-ro /dev --remount-ro /
}

# The installed scorers and checkers that the sandbox would show, as paths
# inside it: those on PATH, the checker given, and where the package and
# `cmake --install` put them, with symbolic links resolved.
reference_tools() {
    {
        command -v ticket_scorer answer_checker || true
        printf '%s\n' "$checker" /usr/bin/ticket_scorer /usr/bin/answer_checker \
            /usr/local/bin/ticket_scorer /usr/local/bin/answer_checker
    } | while IFS= read -r tool; do
        [ -e "$root$tool" ] || continue
        if [ -n "$root" ]; then
            resolved=$tool
        else
            resolved=$(readlink -f "$tool")
        fi
        case $resolved in
        /usr/* | /etc/* | /bin/* | /sbin/* | /lib*) printf '%s\n' "$resolved" ;;
        esac
    done | sort -u
}

# Runs COMMAND... in the sandbox under every limit, with a clean start:
# bubblewrap itself gets an empty environment (its first process's
# environment is readable inside) and, besides 0 to 2, only its info
# descriptor 3 and the filter on 4. Root gives up its user id before
# bubblewrap starts; anyone else is mapped to nobody inside a user
# namespace. The process limit is set inside, once the sandbox has its own
# user namespace: there it counts the sandbox's processes alone.
#
# The sandbox's first process is a GNU time that only waits: it reaps every
# process of the sandbox, and bubblewrap waits for it, so that the CPU time
# and memory of all of them reach the measuring time outside. (bubblewrap's
# own first process would leave unwaited, and the program itself as the
# first process would ignore signals such as SIGPIPE.)
sandboxed() {
    # The mount options and the filter option are one a line, so paths may
    # hold blanks.
    saved_ifs=$IFS
    IFS='
'
    set -f
    # shellcheck disable=SC2086
    set -- \
        "$bwrap" --unshare-all --unshare-user --disable-userns --uid "$nobody" --gid "$nobody" \
        --new-session --die-with-parent --as-pid-1 --info-fd 3 $seccomp_option \
        $mounts \
        --clearenv --setenv PATH /usr/bin:/bin --setenv HOME /work --setenv TMPDIR /tmp $variables \
        -- "$gnu_time" -o /dev/null -f '' prlimit --nproc="$processes" -- "$@"
    IFS=$saved_ifs
    set +f
    set -- env -i PATH=/usr/bin:/bin "$@"
    if [ "$(id -u)" -eq 0 ]; then
        set -- setpriv --reuid="$nobody" --regid="$nobody" --clear-groups -- "$@"
    fi
    limited "$@"
}

# Runs COMMAND... as the caller, in a session of its own that the time limit
# ends; its process id goes to the target file.
unsandboxed() {
    saved_ifs=$IFS
    IFS='
'
    set -f
    # shellcheck disable=SC2086 # the -e variables, one a line
    set -- env $assignments setsid sh -c 'echo "$$" >"$0"; exec "$@"' "$jail/target" "$@"
    IFS=$saved_ifs
    set +f
    limited "$@"
}

# Runs COMMAND... under the per-process limits, measured: wall time, CPU
# time of it and every process it waited for, and the peak resident memory
# of the largest of them go to the usage file.
limited() {
    "$gnu_time" -o "$jail/usage" -f '%e %U %S %M' \
        prlimit --as="$memory_bytes" --fsize="$output_bytes" --core=0 --cpu="$seconds:$((seconds + 1))" -- "$@"
}

# Ends the run from outside: the sandbox's first process, whose death ends
# every process of its namespace, or the unsandboxed program's session. The
# process id is checked against the namespace that bubblewrap reported, so
# that a process that has taken a finished sandbox's number is left alone.
end_run() {
    if [ "$sandbox" = yes ]; then
        pid=$(sed -n 's/.*"child-pid": *\([0-9]*\).*/\1/p' "$jail/info")
        namespace=$(sed -n 's/.*"pid-namespace": *\([0-9]*\).*/\1/p' "$jail/info")
        [ -n "$pid" ] && [ "$(readlink "/proc/$pid/ns/pid" 2>/dev/null)" = "pid:[$namespace]" ] &&
            kill -KILL "$pid" 2>/dev/null
    else
        pid=$(cat "$jail/target" 2>/dev/null) || pid=
        [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null
    fi
    return 0
}

# The wall clock: after the time limit, marks the run as timed out and ends
# it. A TERM (the run is over) ends the wait and the watchdog with it.
watchdog() {
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$seconds" &
    sleeper=$!
    if wait "$sleeper"; then
        : >"$jail/timed_out"
        end_run
    fi
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Runs the program once: standard input a pipe from INPUT, standard output
# to OUTPUT, standard error (capped, and drained beyond the cap so the
# program is not stopped by it) to ERRORS. Sets status, wall_ms, cpu_ms and
# memory_kib.
run_program() {
    input=$1 output=$2 errors=$3
    rm -f "$jail/timed_out" "$jail/usage" "$jail/target" "$jail/status"
    : >"$jail/info"
    if [ "$sandbox" = yes ]; then
        set -- sandboxed "$inside"
    else
        set -- unsandboxed "$program"
    fi
    started=$(now_ms)
    {
        cat -- "$input" | {
            run_status=0
            "$@" 2>&1 >"$output" 3>"$jail/info" 4<"$jail/seccomp" 5<&- 6<&- 7<&- 8<&- 9<&- || run_status=$?
            echo "$run_status" >"$jail/status"
        } | {
            head -c "$errors_cap"
            cat >/dev/null
        } >"$errors"
    } &
    run=$!
    watchdog &
    dog=$!
    wait "$run" || true
    kill -TERM "$dog" 2>/dev/null || true
    wait "$dog" || true
    wall_ms=$(($(now_ms) - started))
    status=$(cat "$jail/status" 2>/dev/null) || status=1
    cpu_ms=0 memory_kib=0
    if [ -s "$jail/usage" ]; then
        # shellcheck disable=SC2046 # two numbers
        set -- $(tail -n 1 "$jail/usage" | awk '{ printf "%d %d\n", ($2 + $3) * 1000 + 0.5, $4 }')
        cpu_ms=$1 memory_kib=$2
    fi
}

# The verdict of a run from what the script saw happen. Sets verdict and
# score; a case the checker could not judge also sets judge_trouble.
judge_run() {
    case_dir=$1
    output=$case_dir/output
    score=0
    # The kernel stops a process at its CPU limit by its own clock, which the
    # measure (in hundredths of a second) can see up to a few tens of
    # milliseconds short: within 100 ms counts as reached.
    if [ -e "$jail/timed_out" ] || [ "$cpu_ms" -ge $((seconds * 1000 - cpu_slack_ms)) ]; then
        verdict="Time limit"
    elif [ "$(wc -c <"$output")" -ge "$output_bytes" ]; then
        verdict="Output limit"
    elif [ "$status" -gt 128 ] && signal=$(kill -l "$((status - 128))" 2>/dev/null); then
        verdict="Run error (signal $signal)"
    elif [ "$status" -ne 0 ]; then
        verdict="Run error ($status)"
    else
        check_output "$case_dir"
    fi
}

# Runs the checker, its report to the case's `report`; its last two lines
# are the score and the verdict.
check_output() {
    case_dir=$1
    report=$case_dir/report
    checker_status=0
    "$checker" "$case_dir/input" "$case_dir/output" "$case_dir/solution" >"$report" 2>"$jail/checker_errors" ||
        checker_status=$?
    last=$(tail -n 1 "$report")
    score_line=$(tail -n 2 "$report" | head -n 1)
    if [ "$checker_status" -eq 0 ] && [ "$score_line" = 10 ] && [ "$last" = "Correct solution " ]; then
        verdict="Correct solution" score=10
    elif [ "$checker_status" -eq 0 ] && [ "$score_line" = 0 ] && [ "$last" = "Wrogn output " ]; then
        verdict="Wrogn output"
    else
        verdict="Judge error"
        [ "$checker_status" -eq 0 ] || last="$last (checker exit status $checker_status: $(head -c 200 "$jail/checker_errors"))"
        echo "judge.sh: case $(basename "$case_dir"): $(printf '%s' "$last" | head -c 300 | tr -d '\r')" >&2
        judge_trouble=yes
    fi
}

# Peak memory as MiB with one decimal.
mebibytes() {
    echo "$(($1 / 1024)).$(($1 % 1024 * 10 / 1024)) MiB"
}

row() {
    printf '%-24s %-24s %5s %10s %10s %11s\n' "$@"
}

# On a terminal, which case of how many runs now; cleared by the next row.
progress() {
    [ -t 2 ] || return 0
    printf '\r[%d/%d] %s' "$1" "$2" "$3" >&2
}

clear_progress() {
    [ -t 2 ] || return 0
    printf '\r\033[K' >&2
}

limits_line() {
    memory="$memory_mib MiB address space per process"
    [ "$memory_mib" -ne 0 ] || memory="no memory limit"
    if [ "$sandbox" = yes ]; then
        echo "limits: $seconds s wall clock and $seconds s CPU for the whole run; $memory;" \
            "output $output_mib MiB; /work, /tmp and /dev/shm $output_mib MiB each; $processes processes"
    else
        echo "limits: $seconds s wall clock and $seconds s CPU for the whole run; $memory; output $output_mib MiB;" \
            "no sandbox: the program runs as $(id -un), with its files"
    fi
}

check_setup

# A private folder for the copy of the program that the sandbox is shown,
# readable by nobody, and for what each run leaves.
jail=$(mktemp -d "${TMPDIR:-/tmp}/judge.XXXXXX")
trap 'rm -rf "$jail"' EXIT
trap 'exit 2' INT TERM HUP
chmod 755 "$jail"
cp "$program" "$jail/program"
chmod 555 "$jail/program"
seccomp_filter >"$jail/seccomp"
seccomp_option=
[ -s "$jail/seccomp" ] && seccomp_option="--seccomp
4"
mounts=
if [ "$sandbox" = yes ]; then
    mounts=$(sandbox_mounts)
    if ! problem=$(sandboxed /bin/true 2>&1 3>"$jail/info" 4<"$jail/seccomp"); then
        trouble "the sandbox cannot start (are user namespaces allowed?): $problem"
    fi
fi

limits_line
row test verdict score time cpu memory
number=0 total=0 possible=0 judge_trouble=no
for case_dir in "$cases"/*/; do
    [ -d "$case_dir" ] || continue
    case_dir=${case_dir%/}
    name=$(basename "$case_dir")
    number=$((number + 1))
    progress "$number" "$found" "$name"
    rm -f "$case_dir/output" "$case_dir/errors" "$case_dir/report"
    run_program "$case_dir/input" "$case_dir/output" "$case_dir/errors"
    judge_run "$case_dir"
    clear_progress
    row "$name" "$verdict" "$score" "$wall_ms ms" "$cpu_ms ms" "$(mebibytes "$memory_kib")"
    total=$((total + score))
    possible=$((possible + 10))
done
printf '%-24s %-24s %5s\n' total "" "$total/$possible"
[ "$judge_trouble" = no ] || exit 2
[ "$total" -eq "$possible" ] || exit 1
