#!/bin/bash
# The nastiest inputs either program can be given: each case names the
# program's standard output exactly, and the run must end with status 0 and
# nothing on standard error, or, where the input cannot be read at all, with
# status 1 and the one line that names the error.
#   nasty_inputs.sh TICKET_SCORER ANSWER_CHECKER
set -euo pipefail
scorer=$1 checker=$2
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work"
failures=0

# expect NAME EXPECTED COMMAND...: runs COMMAND (standard input is redirected
# by the caller) and compares what it writes with EXPECTED, a printf format.
expect() {
    local name=$1 expected=$2
    shift 2
    local status=0
    "$@" >out 2>err || status=$?
    if [ "$status" -ne 0 ] || [ -s err ] || ! printf "$expected" | cmp -s - out; then
        echo "FAIL $name: status $status, stderr: $(head -c 200 err)"
        echo "  wanted: $(printf "$expected" | od -c | head -n 3)"
        echo "  got:    $(od -c out | head -n 3)"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# expect_failure NAME EXPECTED STDERR COMMAND...: as expect, for a run that
# must end with status 1 and exactly the line STDERR on standard error.
expect_failure() {
    local name=$1 expected=$2 message=$3
    shift 3
    local status=0
    "$@" >out 2>err || status=$?
    if [ "$status" -ne 1 ] || ! printf '%s\n' "$message" | cmp -s - err || ! printf "$expected" | cmp -s - out; then
        echo "FAIL $name: status $status, stderr: $(head -c 200 err)"
        echo "  got:    $(od -c out | head -n 3)"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

draws='1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n'
printf "${draws}2\n" >count2
: >empty
printf ' \t\r\n\v\f \n\n' >spaces
head -c 1000000 /dev/zero >nuls
head -c 65536 /dev/zero | tr '\0' '\377' >junk
printf '\n\001\002\377\376garbage\200\n' >>junk
head -c 100000000 /dev/zero | tr '\0' 9 >digits
{ printf "$draws"; printf '2 '; head -c 100000000 /dev/zero | tr '\0' ' '; printf '1 2 3 4 5 6'; } >long_scorer_line
{ head -c 100000000 /dev/zero | tr '\0' x; } >long_line
mkdir directory

expect "scorer: empty input" '' "$scorer" <empty
expect "scorer: only white space" '' "$scorer" <spaces
expect "scorer: NUL bytes" '' "$scorer" <nuls
expect "scorer: binary junk" '' "$scorer" <junk
expect "scorer: 100 MB token of digits" '' "$scorer" <digits
expect "scorer: 100 MB of blanks inside a ticket" '1 1 6 2 3\n2\n' "$scorer" <long_scorer_line
expect "scorer: /dev/null" '' "$scorer" </dev/null
expect_failure "scorer: a directory as standard input" '' \
    'ticket_scorer: cannot read standard input: Is a directory' "$scorer" <directory
# Every read of this file fails with an I/O error.
expect_failure "scorer: unreadable standard input" '' \
    'ticket_scorer: cannot read standard input: Input/output error' "$scorer" </proc/self/mem

no_count='0\nCannot read ticket count from input file '
expect "checker: empty input file" "${no_count}empty\n" "$checker" empty empty empty
expect "checker: /dev/null as input" "${no_count}/dev/null\n" "$checker" /dev/null empty empty
expect "checker: NUL-filled input" "${no_count}nuls\n" "$checker" nuls empty empty
expect "checker: 100 MB token as input" "${no_count}digits\n" "$checker" digits empty empty
expect "checker: junk input" "${no_count}junk\n" "$checker" junk empty empty
expect "checker: /dev/null as both outputs" '1) ""  ""\n2) ""  ""\n10\nCorrect solution \n' \
    "$checker" count2 /dev/null /dev/null
nul49=$(printf '\\0%.0s' $(seq 49))
expect "checker: NUL-filled outputs" "1) \"$nul49\"  \"$nul49\"\n2) \"\"  \"\"\n10\nCorrect solution \n" \
    "$checker" count2 nuls nuls
x49=$(printf 'x%.0s' $(seq 49))
expect "checker: 100 MB line without a line feed" "1) \"$x49\"  \"\" ***\n2) \"\"  \"\"\n0\nWrogn output \n" \
    "$checker" count2 long_line empty
expect "checker: junk against itself" "1) \"$(head -c 49 junk)\"  \"$(head -c 49 junk)\"\n2) \"\x01\x02\xff\xfegarbage\x80\"  \"\x01\x02\xff\xfegarbage\x80\"\n10\nCorrect solution \n" \
    "$checker" count2 junk junk
expect "checker: directory as output" '0\nCannot open output file directory\n' "$checker" count2 directory empty
expect "checker: file used as a directory" '0\nCannot open solution file empty/x\n' "$checker" count2 empty empty/x
# Every read of /proc/self/mem fails with an I/O error: no verdict is given.
expect "checker: unreadable output" '0\nCannot read output file /proc/self/mem\n' \
    "$checker" count2 /proc/self/mem count2
expect "checker: unreadable solution" '0\nCannot read solution file /proc/self/mem\n' \
    "$checker" count2 count2 /proc/self/mem
expect "checker: both unreadable" '0\nCannot read output file /proc/self/mem\n' \
    "$checker" count2 /proc/self/mem /proc/self/mem
if [ "$(id -u)" -ne 0 ]; then
    cp count2 unreadable && chmod 000 unreadable
    expect "checker: unreadable input" '0\nCannot open input file unreadable\n' "$checker" unreadable empty empty
else
    echo "skip checker: unreadable input (root reads every file)"
fi

[ "$failures" -eq 0 ]
