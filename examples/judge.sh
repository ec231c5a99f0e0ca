#!/bin/sh
# judge.sh: runs a program under test on every case of a folder, each run in
# its own sandbox, judges each output with answer_checker, and prints a
# table of verdicts.
#
#   judge.sh [OPTIONS] PROGRAM CASES_DIR
#
# CASES_DIR holds one folder per case, each with `input` (fed to PROGRAM on
# standard input through a pipe) and `solution` (the reference output),
# both regular files, not links, in a folder that is not a link either.
# PROGRAM's standard output is saved beside them as `output`, the first
# 64 KiB of its standard error as `errors` (a program that writes more
# waits, as on a full pipe), and the checker's report as `report`; each is
# written in the judge's private folder first and then moved into place,
# replacing whatever has that name (and a name that a run did not write is
# removed). A case folder is opened once and never followed through a link.
#
# Output: a line of the limits, then a row per case (name, verdict, score,
# wall time, CPU time of all its processes, peak memory: the whole run's
# where a memory group measured it, else its largest process's), then the
# total. Verdicts come from what happened, never from
# the program's exit status alone: "Time limit" when the wall clock ran out
# or the run's processes together used the CPU time allowed, "Output limit"
# when the program wrote more than the output limit, "Run error (...)" for a
# non-zero exit or a death by a signal, else the checker's "Correct
# solution" or "Wrogn output", or "Judge error" when the case could not be
# run or judged (the message goes to standard error).
#
# Exit status, as diff's: 0 when every case is correct, 1 when any is not,
# 2 on trouble: a usage error, a case that could not be judged, SIGINT,
# SIGTERM or SIGHUP (the run in progress is ended first), or a setup that
# cannot work (no checker, no runner, no program, no cases, no sandbox),
# which is found and reported on standard error before anything runs.
#
# Each run is one judge_runner (built with the programs, from
# examples/runner/), which starts the sandbox (bubblewrap), keeps every
# limit, ends every process of the run and writes a meta file of what
# happened; this script reads it. The program runs in new namespaces (no
# network, its own process tree, no further user namespaces) as uid 65534
# there: as root, a host user of the run's own (two uids a run, from 60000
# or --first-uid on), so that no per-user count is shared with another run
# and the sandbox's first process is another user's; as an ordinary user,
# the caller, as is every run's first process. It runs under a seccomp
# filter, with an empty environment but PATH, HOME and TMPDIR, and no open
# descriptor but 0, 1 and 2, the first two pipes to the runner. It sees
# the system folders read-only (the host's, or ROOT's with -r) with every
# installed ticket_scorer and answer_checker hidden, its own copy at
# /sandbox/program, and sized scratch folders /work (its working folder),
# /tmp and /dev/shm, each holding at most a file per 4 KiB of its size, and
# at most 64 open descriptors a process (-f). Where
# the machine lets the runner make control groups, memory, processes and CPU
# time are limited for the whole run as well as per process, and the CPU
# and memory columns are the whole run's.
set -eu

usage() {
    cat <<'USAGE'
usage: judge.sh [OPTIONS] PROGRAM CASES_DIR
  -t SECONDS    time limit: wall clock, and CPU time of the whole run (10)
  -m MIB        memory limit of each process (address space) and, where the
                machine allows, of the whole run; 0: none (256)
  -o MIB        output limit; also the size of /work, /tmp and /dev/shm (64)
  -p COUNT      processes in the sandbox (64)
  -f COUNT      open descriptors per process (64)
  --first-uid UID
                as root, the first uid of the runs' own users (60000): each
                run takes two, the program's and its keeper's, of 1000
  -c CHECKER    the answer_checker to judge with (answer_checker on PATH)
  -r ROOT       show the program ROOT's system folders instead of the host's
  -e NAME=VALUE add a variable to the program's environment (repeatable)
  --runner FILE the judge_runner to run each case with (judge_runner on PATH)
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
files=64
first_uid=
checker=answer_checker
runner=judge_runner
root=
sandbox=yes
errors_cap=65536
inside=/sandbox/program
init=/sandbox/init

while [ "$#" -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --no-sandbox) sandbox=no ;;
    -t | -m | -o | -p | -f | -c | -r | -e | --runner | --first-uid)
        [ "$#" -ge 2 ] || usage_error "option $1 needs a value"
        case $1 in
        -t) seconds=$2 ;;
        -m) memory_mib=$2 ;;
        -o) output_mib=$2 ;;
        -p) processes=$2 ;;
        -f) files=$2 ;;
        --first-uid) first_uid=$2 ;;
        -c) checker=$2 ;;
        -r) root=$2 ;;
        -e) add_variable "$2" ;;
        --runner) runner=$2 ;;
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
for number in "$seconds" "$memory_mib" "$output_mib" "$processes" "$files" ${first_uid:+"$first_uid"}; do
    case $number in
    '' | *[!0-9]*) usage_error "not a whole number: '$number'" ;;
    esac
done
[ "$seconds" -gt 0 ] || usage_error "the time limit must be at least 1 second"
[ "$output_mib" -gt 0 ] || usage_error "the output limit must be at least 1 MiB"
[ "$processes" -gt 0 ] || usage_error "the process limit must be at least 1"
[ "$files" -ge 4 ] || usage_error "the descriptor limit must be at least 4"
output_bytes=$((output_mib * 1024 * 1024))
# A scratch folder holds at most a file for each 4 KiB of its size.
scratch_files=$((output_bytes / 4096))
memory_bytes=$((memory_mib * 1024 * 1024))

# Everything that can be found wrong before running is found now.
check_setup() {
    case $checker in
    */*) [ -e "$checker" ] || trouble "no such checker: $checker" ;;
    *) checker=$(command -v "$checker") || trouble "no checker: $checker is not on PATH (give one with -c)" ;;
    esac
    [ -f "$checker" ] && [ -x "$checker" ] || trouble "the checker is not an executable file: $checker"
    case $runner in
    */*) [ -e "$runner" ] || trouble "no such runner: $runner" ;;
    *) runner_found=$(command -v "$runner") ||
        trouble "no runner: $runner is not on PATH (it is built with the programs; give one with --runner)"
        runner=$runner_found ;;
    esac
    [ -f "$runner" ] && [ -x "$runner" ] || trouble "the runner is not an executable file: $runner"
    [ -f "$program" ] || trouble "no such program: $program"
    [ -r "$program" ] || trouble "cannot read the program: $program"
    [ "$sandbox" = yes ] || [ -x "$program" ] || trouble "the program is not executable: $program"
    [ -d "$cases" ] || trouble "no such cases folder: $cases"
    found=0
    for case_dir in "$cases"/*/; do
        [ -d "$case_dir" ] || continue
        found=$((found + 1))
        [ ! -L "${case_dir%/}" ] || trouble "case $(shown_name "$case_dir") is a link, not a folder"
        for file in input solution; do
            [ ! -L "$case_dir$file" ] || trouble "case $(shown_name "$case_dir") has a link for its $file file"
            [ -f "$case_dir$file" ] || trouble "case $(shown_name "$case_dir") has no $file file"
        done
    done
    [ "$found" -gt 0 ] || trouble "no cases in $cases (a case is a folder with input and solution)"
    if [ -n "$root" ]; then
        [ "$sandbox" = yes ] || usage_error "-r needs the sandbox"
        [ -d "$root/usr" ] || trouble "not a system root (no usr folder): $root"
        root=$(cd -- "$root" && pwd -P)
        [ "$root" != / ] || root=
    fi
    if [ "$sandbox" = yes ]; then
        bwrap=$(command -v bwrap) ||
            trouble "bubblewrap (bwrap) is not installed; install it, or pass --no-sandbox for a trusted program"
        check_cases_hidden
    fi
}

# The cases must not lie in a folder that the sandbox shows: the program
# would read the solutions.
check_cases_hidden() {
    real_cases=$(cd -- "$cases" && pwd -P)
    for folder in $system_folders; do
        shown=$(cd -- "$root/$folder" 2>/dev/null && pwd -P) || continue
        case $real_cases/ in
        "$shown"/*) trouble "the cases folder $cases is inside /$folder, which the sandbox shows to the program" ;;
        esac
    done
}

# A case's name for a row or a message: its folder's name, shown
# printable.
shown_name() {
    name=${1%/}
    printable "${name##*/}"
}

# Text with every byte that a terminal could act on, or that would break a
# row (a line feed, an escape, anything outside printable ASCII), and the
# backslash written as \ooo.
printable() {
    case $1 in
    *[![:print:]]* | *\\*) printf '%s' "$1" | LC_ALL=C od -An -v -tu1 |
        LC_ALL=C awk '{ for (i = 1; i <= NF; i++) { c = $i + 0; if (c < 32 || c > 126 || c == 92) printf "\\%03o", c; else printf "%c", c } }' ;;
    *) printf '%s' "$1" ;;
    esac
}

system_folders="usr etc bin sbin lib lib32 lib64 libx32"

# The bubblewrap options that lay out the program's file system: ROOT's (or
# the host's) system folders read-only, symbolic links where the root has
# them (so /bin and /usr/bin are one folder), installed reference tools
# hidden, sized scratch folders, the program and the sandbox's first
# process, and nothing else writable.
sandbox_mounts() {
    for folder in $system_folders; do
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
        --size "$output_bytes" --tmpfs /work --chdir /work --perms 0555 --size 4096 --tmpfs /dev/pts \
        --perms 0755 --dir /sandbox --ro-bind "$jail/program" "$inside" --ro-bind "$jail/init" "$init" \
        --remount-ro /dev --remount-ro /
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
            resolved=$(readlink -f -- "$tool")
        fi
        case $resolved in
        /usr/* | /etc/* | /bin/* | /sbin/* | /lib*) printf '%s\n' "$resolved" ;;
        esac
    done | sort -u
}

# Runs the program once through the runner, which writes the meta file,
# the output and the errors in the private folder: in the sandbox, as the
# bubblewrap command the runner completes (its filter, info descriptor and
# first process, then the program: /sandbox/program, or the one given);
# without it, the program itself, with the caller's
# environment and the -e variables. The runner is waited for in the
# background, so that a signal to this script reaches it at once.
run_program() {
    input=$1 started_program=${2:-$inside}
    rm -f "$jail/meta" "$jail/output" "$jail/errors" "$jail/report"
    set -- "$runner" run --meta "$jail/meta" --input "$input" --output "$jail/output" --errors "$jail/errors" \
        --time "$seconds" --memory "$memory_bytes" --output-limit "$output_bytes" --errors-limit "$errors_cap" \
        --processes "$processes" --files "$files"
    [ -z "$first_uid" ] || set -- "$@" --first-uid "$first_uid"
    # The mounts and the -e variables are one a line, so paths may hold
    # blanks.
    saved_ifs=$IFS
    IFS='
'
    set -f
    if [ "$sandbox" = yes ]; then
        # shellcheck disable=SC2086
        set -- "$@" --scratch /work --scratch /tmp --scratch /dev/shm --scratch-bytes "$output_bytes" \
            --scratch-files "$scratch_files" --sandbox "$init" "$started_program" -- \
            "$bwrap" --unshare-all --new-session --die-with-parent $mounts \
            --clearenv --setenv PATH /usr/bin:/bin --setenv HOME /work --setenv TMPDIR /tmp $variables
    else
        # shellcheck disable=SC2086
        set -- env $assignments "$@" -- "$run_path"
    fi
    IFS=$saved_ifs
    set +f
    runner_status=0
    "$@" </dev/null &
    runner_pid=$!
    wait "$runner_pid" || runner_status=$?
    runner_pid=
    [ "$runner_status" -eq 0 ] || exit 2
    read_meta
}

# The meta file's facts: status, exit, times in ms, peak memory, message
# (which the runner writes printable, the program's bytes escaped).
read_meta() {
    run_status= exit_code= exit_signal= message= wall_ms=0 cpu_ms=0 memory_kib=0 group_kib=
    while IFS=: read -r key value; do
        case $key in
        status) run_status=$value ;;
        exitcode) exit_code=$value ;;
        exitsig) exit_signal=$value ;;
        message) message=$value ;;
        time) cpu_ms=$(milliseconds "$value") ;;
        time-wall) wall_ms=$(milliseconds "$value") ;;
        max-rss) memory_kib=$value ;;
        cg-mem) group_kib=$value ;;
        esac
    done <"$jail/meta"
    # The whole run's peak where a memory group measured it.
    [ -z "$group_kib" ] || memory_kib=$group_kib
}

# Seconds with three decimals as whole milliseconds.
milliseconds() {
    echo $((${1%.*} * 1000 + 1${1#*.} - 1000))
}

# The verdict of a run from the meta file. Sets verdict and score; a case
# that could not be run or judged also sets judge_trouble.
judge_run() {
    case_dir=$1
    score=0
    case $run_status in
    TO) verdict="Time limit" ;;
    OL) verdict="Output limit" ;;
    SG) verdict="Run error (signal $(kill -l "$exit_signal" 2>/dev/null || echo "$exit_signal"))" ;;
    RE) verdict="Run error ($exit_code)" ;;
    '') check_output "$case_dir" ;;
    *)
        verdict="Judge error"
        echo "judge.sh: case $(shown_name "$case_dir"): $message" >&2
        judge_trouble=yes
        ;;
    esac
}

# Runs the checker on the case's input and solution, opened by the runner
# so that neither can be a link, and the output in the private folder; its
# report's last two lines are the score and the verdict.
check_output() {
    case_dir=$1
    report=$jail/report
    checker_status=0
    "$runner" open "$case_dir/input" "$case_dir/solution" -- "$checker" /dev/fd/3 "$jail/output" /dev/fd/4 \
        >"$report" 2>"$jail/checker_errors" </dev/null || checker_status=$?
    last=$(tail -n 1 -- "$report")
    score_line=$(tail -n 2 -- "$report" | head -n 1)
    if [ "$checker_status" -eq 0 ] && [ "$score_line" = 10 ] && [ "$last" = "Correct solution " ]; then
        verdict="Correct solution" score=10
    elif [ "$checker_status" -eq 0 ] && [ "$score_line" = 0 ] && [ "$last" = "Wrogn output " ]; then
        verdict="Wrogn output"
    else
        verdict="Judge error"
        [ "$checker_status" -eq 0 ] || last="$last (checker exit status $checker_status: $(head -c 200 -- "$jail/checker_errors"))"
        last=$(printf '%s' "$last" | head -c 300 | sed -e 's|/dev/fd/3|input|g' -e 's|/dev/fd/4|solution|g')
        echo "judge.sh: case $(shown_name "$case_dir"): $(printable "$last")" >&2
        judge_trouble=yes
    fi
}

# Peak memory as MiB with one decimal.
mebibytes() {
    echo "$(($1 / 1024)).$(($1 % 1024 * 10 / 1024)) MiB"
}

# The verdict column fits the longest verdict, "Run error (signal RTMIN+15)".
row() {
    printf '%-24s %-27s %5s %10s %10s %11s\n' "$@"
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
    whole=
    [ "$sandbox" = no ] || whole=$("$runner" probe)
    case $whole in
    *memory*)
        memory="$memory_mib MiB for the whole run and $memory_mib MiB address space per process"
        [ "$memory_mib" -ne 0 ] || memory="no memory limit"
        ;;
    *)
        memory="$memory_mib MiB address space per process"
        [ "$memory_mib" -ne 0 ] || memory="no memory limit"
        [ "$sandbox" = no ] || [ "$memory_mib" -eq 0 ] || memory="$memory (no memory control group here: not for the whole run)"
        ;;
    esac
    # Without a CPU group, children whose end no one waits for (SIGCHLD
    # ignored) are lost to every total: their time holds per process only.
    case $whole in
    *CPU*) cpu="$seconds s CPU for the whole run" ;;
    *) cpu="$seconds s CPU per process and, counted at the end, for the processes waited for (no CPU control group here)" ;;
    esac
    if [ "$sandbox" = yes ]; then
        users="every run as users of its own"
        [ "$(id -u)" -eq 0 ] || users="every run as $(id -un), sharing its per-user limits with the others"
        echo "limits: $seconds s wall clock and $cpu; $memory;" \
            "output $output_mib MiB; /work, /tmp and /dev/shm $output_mib MiB and $scratch_files files each;" \
            "$processes processes; $files descriptors per process; $users"
    else
        echo "limits: $seconds s wall clock and $cpu; $memory; output $output_mib MiB;" \
            "no sandbox: the program runs as $(id -un), with its files"
    fi
}

# SIGINT, SIGTERM or SIGHUP: the run in progress is ended by its runner,
# which this waits for, then trouble.
interrupted() {
    if [ -n "${runner_pid:-}" ]; then
        kill -TERM "$runner_pid" 2>/dev/null || true
        wait "$runner_pid" 2>/dev/null || true
    fi
    exit 2
}

check_setup

# From here on the cases are named from inside their folder, the judge's
# working folder: a folder on the way to it that another user swaps for a
# link while the judge runs is not followed (and a case folder itself is
# opened once and never through a link). Every other path is made absolute
# first; a program run without the sandbox runs in the cases folder too.
absolute() {
    case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$PWD" "$1" ;;
    esac
}
program=$(absolute "$program")
checker=$(absolute "$checker")
runner=$(absolute "$runner")
[ -z "${TMPDIR:-}" ] || TMPDIR=$(absolute "$TMPDIR")
cd -P -- "$cases" || trouble "cannot enter the cases folder $cases"
cases=.

# A private folder for the copies of the program and the runner that the
# sandbox is shown, and for what each run leaves.
jail=$(mktemp -d "${TMPDIR:-/tmp}/judge.XXXXXX")
runner_pid=
trap 'rm -rf -- "$jail"' EXIT
trap interrupted INT TERM HUP
chmod 755 "$jail"
cp -- "$program" "$jail/program"
cp -- "$runner" "$jail/init"
chmod 555 "$jail/program" "$jail/init"
run_path=$program
case $run_path in
*/*) ;;
*) run_path=./$run_path ;;
esac
mounts=
if [ "$sandbox" = yes ]; then
    mounts=$(sandbox_mounts)
    : >"$jail/empty"
    # The runner's own first process as the program: the sandbox works when
    # it reports back (the program's usage error is its exit status).
    run_program "$jail/empty" "$init"
    if [ "$run_status" = XX ]; then
        trouble "the sandbox cannot start (are user namespaces allowed?): $message"
    fi
fi

limits_line
row test verdict score time cpu memory
number=0 total=0 possible=0 judge_trouble=no
for case_dir in "$cases"/*/; do
    [ -d "$case_dir" ] || continue
    case_dir=${case_dir%/}
    name=$(shown_name "$case_dir")
    number=$((number + 1))
    progress "$number" "$found" "$name"
    run_program "$case_dir/input"
    judge_run "$case_dir"
    "$runner" place "$jail" "$case_dir" output errors report || judge_trouble=yes
    clear_progress
    row "$name" "$verdict" "$score" "$wall_ms ms" "$cpu_ms ms" "$(mebibytes "$memory_kib")"
    total=$((total + score))
    possible=$((possible + 10))
done
printf '%-24s %-27s %5s\n' total "" "$total/$possible"
[ "$judge_trouble" = no ] || exit 2
[ "$total" -eq "$possible" ] || exit 1
