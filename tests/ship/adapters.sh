#!/bin/sh
# The judging systems' adapters (examples/adapters/), each called exactly as
# its interface has it, on a table of outputs: the honest output is
# accepted, a wrong line and an empty output are rejected, an output with a
# trailing blank on every line is accepted, and a case whose input has no
# ticket count or whose answer is missing is a judge error (never an accept,
# never a plain reject). A 5,000,000-line output through a pipe is judged
# with each adapter's own peak memory under 16 MiB. Then the problem package
# made from the bundled cases holds every case, each answer the reference
# scorer's output for its input, and its validator builds and accepts them.
#   adapters.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER GENERATE_INPUT
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 scorer=$2 checker=$3 generate=$4
adapters="$examples/adapters"
export ANSWER_CHECKER="$checker"

# The outcome of one judging, by the adapter's own conventions: accept,
# reject or error (anything else is reported as it is).
#   judge ADAPTER INPUT OUTPUT ANSWER
judge() {
    adapter=$1 input=$2 output=$3 answer=$4
    status=0
    case $adapter in
    output_validator)
        mkdir -p "$work/feedback"
        sh "$adapters/output_validator.sh" "$input" "$answer" "$work/feedback" <"$output" >"$work/out" 2>"$work/err" ||
            status=$?
        case $status in
        42) echo accept ;;
        43) echo reject ;;
        0) echo "exit 0" ;;
        *) [ -s "$work/err" ] && echo error || echo "exit $status, silent" ;;
        esac
        ;;
    testlib_checker)
        sh "$adapters/testlib_checker.sh" "$input" "$output" "$answer" >"$work/out" 2>"$work/err" || status=$?
        [ "$(wc -l <"$work/err")" -eq 1 ] || { echo "not one line on standard error"; return; }
        case $status in
        0) echo accept ;;
        1) echo reject ;;
        3) echo error ;;
        *) echo "exit $status" ;;
        esac
        ;;
    cms_comparator)
        sh "$adapters/cms_comparator.sh" "$input" "$answer" "$output" >"$work/out" 2>"$work/err" || status=$?
        case "$status|$(cat "$work/out")|$(cat "$work/err")" in
        "0|1.0|translate:success") echo accept ;;
        "0|0.0|translate:wrong") echo reject ;;
        [1-9]*"||"?*) echo error ;;
        *) echo "exit $status, '$(cat "$work/out")'" ;;
        esac
        ;;
    esac
}

case_dir="$examples/cases/random_100"
input="$case_dir/input" answer="$case_dir/solution"
sed '2s/$/ 9/' "$answer" >"$work/wrong_line"
sed 's/$/ /' "$answer" >"$work/trailing_blanks"
: >"$work/empty"
printf '1 2 3\n' >"$work/no_count"

for adapter in output_validator testlib_checker cms_comparator; do
    # name | input | output | answer | outcome
    while IFS='|' read -r name row_input row_output row_answer expected; do
        got=$(judge "$adapter" "$row_input" "$row_output" "$row_answer")
        if [ "$got" = "$expected" ]; then
            echo "ok   $adapter: $name: $got"
        else
            fail "$adapter: $name: got '$got', wanted '$expected' ($(head -c 200 "$work/err"))"
        fi
    done <<ROWS
honest output|$input|$answer|$answer|accept
a wrong line|$input|$work/wrong_line|$answer|reject
a trailing blank on every line|$input|$work/trailing_blanks|$answer|accept
empty output|$input|$work/empty|$answer|reject
no ticket count in the input|$work/no_count|$answer|$answer|error
a missing answer file|$input|$answer|$work/no_such_answer|error
ROWS
done

# A large output through a pipe: the adapter's own memory (its VmHWM, read
# until it exits) stays small, as the output is never held.
"$generate" 5000000 9 >"$work/large_input"
"$scorer" <"$work/large_input" >"$work/large_answer"
for adapter in output_validator testlib_checker cms_comparator; do
    case $adapter in
    output_validator)
        "$scorer" <"$work/large_input" |
            sh "$adapters/output_validator.sh" "$work/large_input" "$work/large_answer" "$work/feedback" &
        ;;
    testlib_checker)
        "$scorer" <"$work/large_input" |
            sh "$adapters/testlib_checker.sh" "$work/large_input" /dev/stdin "$work/large_answer" 2>/dev/null &
        ;;
    cms_comparator)
        "$scorer" <"$work/large_input" |
            sh "$adapters/cms_comparator.sh" "$work/large_input" "$work/large_answer" /dev/stdin >/dev/null 2>&1 &
        ;;
    esac
    # Read in this shell, not a subshell, so that `status` is kept.
    own_peak_kib "$!" >"$work/peak"
    peak=$(cat "$work/peak")
    case "$adapter|$status" in
    output_validator\|42 | testlib_checker\|0 | cms_comparator\|0) ;;
    *) fail "$adapter: the large output: exit $status" ;;
    esac
    if [ "$peak" -ge 16384 ]; then
        fail "$adapter: its own peak memory on 5,000,000 lines was $peak KiB"
    else
        echo "ok   $adapter: 5,000,000 lines through a pipe, its own peak memory $peak KiB"
    fi
done

# The problem package: every case, each answer the scorer's output, and a
# validator that builds from its own sources and accepts every answer.
package="$work/package"
sh "$examples/make_problem_package.sh" "$examples/cases" "$package" >/dev/null
for case_dir in "$examples/cases"/*/; do
    name=$(basename "$case_dir")
    found=$(ls "$package/data/sample/$name.in" "$package/data/secret/$name.in" 2>/dev/null || true)
    [ -n "$found" ] || { fail "package: no case $name"; continue; }
    "$scorer" <"$found" | cmp -s - "${found%.in}.ans" || fail "package: $name.ans is not the scorer's output"
done
[ "$(find "$package/data" -name '*.in' | wc -l)" -eq "$(find "$examples/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)" ] ||
    fail "package: not one case for each folder of cases"
unset ANSWER_CHECKER
validator="$package/output_validators/answer_checker"
if sh "$validator/build" >"$work/build" 2>&1; then
    for in_file in "$package"/data/*/*.in; do
        status=0
        "$validator/run" "$in_file" "${in_file%.in}.ans" "$work/feedback" <"${in_file%.in}.ans" || status=$?
        [ "$status" -eq 42 ] || fail "package: its validator gave $status on $(basename "$in_file")"
    done
else
    fail "package: its validator does not build: $(cat "$work/build")"
fi
[ "$failures" -eq 0 ] && echo "ok   problem package: every case, answers from the scorer, its validator builds and accepts"
[ "$failures" -eq 0 ]
