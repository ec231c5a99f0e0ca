#!/bin/sh
# Judges the bundled cases (examples/cases) with a program under test,
# ticket_scorer on PATH unless one is given, by calling ticket_judge (on
# PATH, or the one TICKET_JUDGE names); every further argument is one of
# ticket_judge's options, passed on as it is.
#   judge.sh [PROGRAM] [TICKET_JUDGE_OPTIONS...]
# For example: examples/judge.sh build/release/scorer/ticket_scorer -t 2 -x
set -eu
cases=$(cd "$(dirname "$0")" && pwd)/cases
judge=${TICKET_JUDGE:-ticket_judge}
case ${1:-} in
'' | -*)
    program=$(command -v ticket_scorer) || {
        echo "judge.sh: no ticket_scorer on PATH; give the program to judge" >&2
        exit 2
    }
    ;;
*)
    program=$1
    shift
    ;;
esac
exec "$judge" "$@" -- "$program" "$cases"
