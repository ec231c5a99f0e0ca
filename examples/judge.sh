#!/bin/sh
# judge.sh [--no-sandbox] [-t SECONDS] [-m MIB] [-o MIB] [-p COUNT] [-c CHECKER]
#          PROGRAM CASES_DIR
#
# Runs PROGRAM on every test case under CASES_DIR (a directory per case,
# holding `input` and the reference `solution`), saves its standard output
# beside the case as `output` and the first 64 KiB of its standard error as
# `errors`, judges the output with answer_checker, and prints a table of
# case, verdict and score, then the total. The exit status is 0 when every
# case scored 10, 1 when one did not, and 2 on a usage error or when the
# sandbox cannot start (then nothing has been run).
#
# Every run of PROGRAM is sandboxed with bubblewrap: as the user nobody, with
# no network, a process tree of its own, the system folders read-only, an
# empty writable working folder, and nothing else of the machine (not the
# cases, not the checker, not the caller's files). Its standard input is a
# pipe fed from the case's input. Limits: wall time (-t, default 10 s),
# memory (-m, 256 MiB of address space, 0 for none), output size (-o, 64 MiB)
# and processes (-p, 64). When the time runs out, the whole sandbox is
# killed, children included. The checker runs outside, on the saved files.
#
# --no-sandbox runs PROGRAM as the caller, with only the time limit, for
# programs the caller trusts.
set -eu

usage() {
    echo "usage: judge.sh [--no-sandbox] [-t SECONDS] [-m MIB] [-o MIB] [-p COUNT] [-c CHECKER] PROGRAM CASES_DIR" >&2
    exit 2
}

cannot_start() {
    echo "judge.sh: $1" >&2
    exit 2
}

seconds=10
memory_mib=256
output_mib=64
processes=64
checker=answer_checker
sandbox=yes
errors_cap=65536
nobody=65534
inside=/sandbox/program

if [ "${1-}" = --no-sandbox ]; then
    sandbox=no
    shift
fi
while getopts t:m:o:p:c: option; do
    case $option in
    t) seconds=$OPTARG ;;
    m) memory_mib=$OPTARG ;;
    o) output_mib=$OPTARG ;;
    p) processes=$OPTARG ;;
    c) checker=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ "$#" -eq 2 ] || usage
program=$1
cases=$2
for number in "$seconds" "$memory_mib" "$output_mib" "$processes"; do
    case $number in
    '' | *[!0-9]*) usage ;;
    esac
done
[ -f "$program" ] || cannot_start "no such program: $program"
output_bytes=$((output_mib * 1024 * 1024))
memory_bytes=unlimited
[ "$memory_mib" -eq 0 ] || memory_bytes=$((memory_mib * 1024 * 1024))

# A private folder for the copy of the program that the sandbox is shown,
# readable by nobody, and for the status of each run.
jail=$(mktemp -d /tmp/judge.XXXXXX)
trap 'rm -rf "$jail"' EXIT
chmod 755 "$jail"
cp "$program" "$jail/program"
chmod 555 "$jail/program"

# Runs COMMAND... in the sandbox, under every limit. Root gives up its user
# id before bubblewrap starts; anyone else is mapped to nobody inside a user
# namespace and sees none of its own files.
#
# The process limit is set inside, once the sandbox has its own user
# namespace: there it counts the sandbox's processes alone. Set outside, it
# would count every process of the user (all of the caller's, or every
# nobody process on the machine, even those of earlier sandboxes still
# being torn down), and an honest program would fail to start.
sandboxed() {
    set -- bwrap --unshare-all --uid "$nobody" --gid "$nobody" --die-with-parent --new-session \
        --ro-bind /usr /usr --ro-bind-try /etc /etc --ro-bind-try /bin /bin --ro-bind-try /sbin /sbin \
        --ro-bind-try /lib /lib --ro-bind-try /lib32 /lib32 --ro-bind-try /lib64 /lib64 \
        --proc /proc --dev /dev \
        --size "$output_bytes" --tmpfs /tmp --size "$output_bytes" --tmpfs /work --chdir /work \
        --ro-bind "$jail/program" "$inside" \
        --clearenv --setenv PATH /usr/bin:/bin --setenv HOME /work --setenv TMPDIR /tmp \
        -- prlimit --nproc="$processes" -- "$@"
    if [ "$(id -u)" -eq 0 ]; then
        set -- setpriv --reuid="$nobody" --regid="$nobody" --clear-groups -- "$@"
    fi
    prlimit --as="$memory_bytes" --fsize="$output_bytes" --core=0 -- timeout -k 1 "$seconds" "$@"
}

# Runs the program once: standard input a pipe from INPUT, standard output
# to OUTPUT, standard error (capped, and drained beyond the cap so the
# program is not stopped by it) to ERRORS. Sets $status to the exit status
# and $elapsed to the wall time in seconds.
run_program() {
    input=$1 output=$2 errors=$3
    if [ "$sandbox" = yes ]; then
        set -- sandboxed "$inside"
    else
        set -- timeout -k 1 "$seconds" "$program"
    fi
    started=$(date +%s)
    # Descriptors 3 to 9 are closed, so nothing of the caller's is passed on.
    cat -- "$input" | {
        run_status=0
        "$@" 2>&1 >"$output" 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- || run_status=$?
        echo "$run_status" >"$jail/status"
    } | {
        head -c "$errors_cap"
        cat >/dev/null
    } >"$errors"
    status=$(cat "$jail/status")
    elapsed=$(($(date +%s) - started))
}

# The verdict of a run that did not end with status 0.
failed_run_verdict() {
    output=$1
    # 124: stopped by the time limit; 137: killed when it ignored the stop.
    if [ "$status" -eq 124 ] || { [ "$status" -eq 137 ] && [ "$elapsed" -ge "$seconds" ]; }; then
        echo "Time limit"
    elif [ "$status" -eq 153 ] || [ "$(wc -c <"$output")" -ge "$output_bytes" ]; then
        echo "Output limit" # 153: killed by SIGXFSZ
    elif [ "$status" -gt 128 ]; then
        echo "Run error (signal $(kill -l "$((status - 128))"))"
    else
        echo "Run error ($status)"
    fi
}

if [ "$sandbox" = yes ]; then
    command -v bwrap >/dev/null 2>&1 ||
        cannot_start "bubblewrap (bwrap) is not installed; install it, or pass --no-sandbox for a trusted program"
    if ! problem=$(sandboxed /bin/true 2>&1); then
        cannot_start "the sandbox cannot start (are user namespaces allowed?): $problem"
    fi
fi

total=0
possible=0
header="score"
[ "$sandbox" = yes ] || header="score  (no sandbox: programs run as $(id -un), with its files)"
printf '%-24s %-18s %s\n' "test" "verdict" "$header"
for case_dir in "$cases"/*/; do
    [ -f "$case_dir/input" ] || continue
    name=$(basename "$case_dir")
    output="$case_dir/output"
    run_program "$case_dir/input" "$output" "$case_dir/errors"
    if [ "$status" -eq 0 ]; then
        report=$("$checker" "$case_dir/input" "$output" "$case_dir/solution")
        # The score is the next-to-last line, the verdict the last.
        score=$(printf '%s\n' "$report" | tail -n 2 | head -n 1)
        verdict=$(printf '%s\n' "$report" | tail -n 1 | sed 's/ *$//')
    else
        score=0
        verdict=$(failed_run_verdict "$output")
    fi
    case $score in
    '' | *[!0-9]*) score=0 ;;
    esac
    printf '%-24s %-18s %s\n' "$name" "$verdict" "$score"
    total=$((total + score))
    possible=$((possible + 10))
done
printf '%-24s %-18s %s\n' "total" "" "$total/$possible"
[ "$total" -eq "$possible" ] || exit 1
