#!/bin/sh
# output_validator.sh: answer_checker as an output validator of the Kattis
# problem format (as DOMjudge and other judges also call one):
#
#   output_validator.sh INPUT ANSWER FEEDBACK_DIR [ARGS...] < program_output
#
# INPUT is the test case's input, ANSWER its reference output; the program's
# output arrives on standard input and is judged as it arrives (a pipe is
# never held in memory). The checker's report goes to
# FEEDBACK_DIR/judgemessage.txt. Exit status: 42 for a correct output, 43
# for a wrong one; a judge error (INPUT or ANSWER unreadable, no ticket
# count in INPUT, no checker) is neither: one line on standard error and
# exit status 1. ARGS are accepted and ignored.
set -u
. "$(dirname "$0")/judge_with_checker.sh"
usage_unless "$#" 3 1 "usage: output_validator.sh INPUT ANSWER FEEDBACK_DIR [ARGS...] < program_output"
[ -d "$3" ] || { echo "output_validator: no feedback folder: $3" >&2; exit 1; }
judge_with_checker "$1" /dev/stdin "$2" "$3/judgemessage.txt"
case $outcome in
correct) exit 42 ;;
wrong) exit 43 ;;
*)
    echo "output_validator: $problem" >&2
    exit 1
    ;;
esac
