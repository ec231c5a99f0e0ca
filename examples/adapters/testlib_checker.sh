#!/bin/sh
# testlib_checker.sh: answer_checker as a checker in the testlib convention
# (Codeforces, Polygon and the judges that follow it):
#
#   testlib_checker.sh INPUT OUTPUT ANSWER
#
# INPUT is the test case's input, OUTPUT the program's output, ANSWER the
# reference output. Exit status: 0 accepted ("ok"), 1 wrong answer, 3 judge
# failure ("fail": INPUT or ANSWER unreadable, no ticket count in INPUT, no
# checker). One line on standard error says why: for a wrong answer, the
# report line of the first pair that differs.
set -u
. "$(dirname "$0")/judge_with_checker.sh"
usage_unless "$#" 3 3 "fail usage: testlib_checker.sh INPUT OUTPUT ANSWER"
judge_in_temporary_report "$1" "$2" "$3"
case $outcome in
correct)
    echo "ok $(($(wc -l <"$report") - 2)) lines agree" >&2
    exit 0
    ;;
wrong)
    echo "wrong answer $(grep -m 1 ' \*\*\*$' "$report" | head -c 300)" >&2
    exit 1
    ;;
*)
    echo "fail $problem" >&2
    exit 3
    ;;
esac
