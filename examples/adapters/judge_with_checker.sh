# Sourced by the adapters beside it: runs answer_checker and tells its
# outcome, for each judging system's own conventions to report.
#
# answer_checker is taken from $ANSWER_CHECKER, else from beside the
# adapters, else from PATH.

# judge_with_checker INPUT OUTPUT SOLUTION REPORT: runs the checker with its
# report to the file REPORT (never into memory: an output may have millions
# of lines) and sets `outcome` to "correct", "wrong" or "error", and, for an
# error, `problem` to one line that says what went wrong.
judge_with_checker() {
    outcome=error problem=
    if [ -n "${ANSWER_CHECKER-}" ]; then
        checker=$ANSWER_CHECKER
    elif [ -x "$adapters/answer_checker" ]; then
        checker=$adapters/answer_checker
    else
        checker=$(command -v answer_checker) || { problem="answer_checker not found"; return; }
    fi
    [ -x "$checker" ] || { problem="answer_checker is not executable: $checker"; return; }
    status=0
    "$checker" "$1" "$2" "$3" >"$4" || status=$?
    [ "$status" -eq 0 ] || { problem="answer_checker failed with status $status"; return; }
    # The score line and the verdict, or "0" and the message of a file that
    # the checker could not open or read.
    case "$(tail -n 2 "$4" | head -n 1)|$(tail -n 1 "$4")" in
    "10|Correct solution ") outcome=correct ;;
    "0|Wrogn output ") outcome=wrong ;;
    # No output at all is the program's fault, not the judge's.
    "0|Cannot open output file "*) outcome=wrong ;;
    *) problem=$(tail -n 1 "$4" | head -c 300) ;;
    esac
}

# judge_in_temporary_report INPUT OUTPUT SOLUTION: judge_with_checker with
# the report in a temporary file, `report`, removed when the adapter exits.
judge_in_temporary_report() {
    report=$(mktemp) || { outcome=error problem="cannot make a temporary file"; return; }
    trap 'rm -f "$report"' EXIT
    judge_with_checker "$1" "$2" "$3" "$report"
}

# usage_unless COUNT WANTED STATUS TEXT: unless COUNT arguments are at
# least WANTED, writes TEXT on standard error and exits with STATUS.
usage_unless() {
    [ "$1" -ge "$2" ] && return
    echo "$4" >&2
    exit "$3"
}

adapters=$(dirname "$0")
