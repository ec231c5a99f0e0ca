#!/bin/sh
# cms_comparator.sh: answer_checker as a comparator (checker) of CMS:
#
#   cms_comparator.sh INPUT ANSWER OUTPUT
#
# note the order: the reference ANSWER before the contestant's OUTPUT. The
# score goes to standard output, 1.0 for a correct output and 0.0 for a
# wrong one, and the message for the contestant to standard error
# ("translate:success" or "translate:wrong", which CMS shows in the
# contestant's language). A judge error (INPUT or ANSWER unreadable, no
# ticket count in INPUT, no checker) writes no score: one line on standard
# error and exit status 1, which CMS takes for a failed evaluation.
set -u
. "$(dirname "$0")/judge_with_checker.sh"
usage_unless "$#" 3 1 "usage: cms_comparator.sh INPUT ANSWER OUTPUT"
judge_in_temporary_report "$1" "$3" "$2"
case $outcome in
correct)
    echo "1.0"
    echo "translate:success" >&2
    ;;
wrong)
    echo "0.0"
    echo "translate:wrong" >&2
    ;;
*)
    echo "cms_comparator: $problem" >&2
    exit 1
    ;;
esac
