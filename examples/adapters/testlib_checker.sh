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
if [ "$#" -ne 3 ]; then
    echo "fail usage: testlib_checker.sh INPUT OUTPUT ANSWER" >&2
    exit 3
fi
report=$(mktemp) || exit 3
trap 'rm -f "$report"' EXIT
judge_with_checker "$1" "$2" "$3" "$report"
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
