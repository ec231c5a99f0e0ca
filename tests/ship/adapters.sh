#!/bin/sh
# The judging systems' adapters (built from adapters/), each called
# exactly as its system calls it, on a table of outputs: the honest output is
# accepted, a wrong line and an empty output are rejected, an output with a
# trailing blank on every line is accepted, a missing output is the
# program's fault, and a case whose input has no ticket count or whose
# answer is missing is a judge error (never an accept, never a plain
# reject). Then each as its system really runs it: CMS's checker alone in a
# sandbox of its four files, the output validator as another user with a
# file it cannot reopen on standard input, testlib's optional result file,
# XML form and Polygon's arguments; the feedback of a long output kept
# short; a 5,000,000-line output through a pipe judged in little memory.
# Last the problem package: its layout, its input validator on good and
# broken inputs, its validator and submissions built from their sources.
#   adapters.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER GENERATE_INPUT ADAPTERS_DIR INPUT_VALIDATOR
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 scorer=$2 checker=$3 generate=$4 adapters=$5 input_validator=$6

# The outcome of one judging, by the adapter's own conventions: accept,
# reject, presentation (testlib's presentation error) or error.
#   judge ADAPTER INPUT OUTPUT ANSWER
judge() {
    adapter=$1 input=$2 output=$3 answer=$4
    status=0
    case $adapter in
    output_validator)
        mkdir -p "$work/feedback"
        if [ ! -e "$output" ]; then echo "no output"; return; fi
        "$adapters/output_validator" "$input" "$answer" "$work/feedback" <"$output" >"$work/out" 2>"$work/err" ||
            status=$?
        case $status in
        42) [ -s "$work/feedback/judgemessage.txt" ] && echo accept || echo "accept without a judge message" ;;
        43) [ -s "$work/feedback/judgemessage.txt" ] && echo reject || echo "reject without a judge message" ;;
        1) [ -s "$work/err" ] && echo error || echo "exit 1, silent" ;;
        *) echo "exit $status" ;;
        esac
        ;;
    testlib_checker)
        "$adapters/testlib_checker" "$input" "$output" "$answer" >"$work/out" 2>"$work/err" || status=$?
        [ "$(wc -l <"$work/err")" -eq 1 ] || { echo "not one line on standard error"; return; }
        case $status in
        0) echo accept ;;
        1) echo reject ;;
        2) echo presentation ;;
        3) echo error ;;
        *) echo "exit $status" ;;
        esac
        ;;
    cms_comparator)
        "$adapters/cms_comparator" "$input" "$answer" "$output" >"$work/out" 2>"$work/err" || status=$?
        case "$status|$(cat "$work/out")|$(head -n 1 "$work/err")" in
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
    missing=reject
    [ "$adapter" != testlib_checker ] || missing=presentation
    [ "$adapter" != output_validator ] || missing="no output"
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
a missing output file|$input|$work/no_such_output|$answer|$missing
no ticket count in the input|$work/no_count|$answer|$answer|error
a missing answer file|$input|$answer|$work/no_such_answer|error
ROWS
done

# The feedback of each: the verdict, the score line, how many lines differ
# and the first that does, a few KiB at most however long the output.
"$generate" 100000 5 >"$work/long_input"
"$scorer" <"$work/long_input" >"$work/long_answer"
sed '$s/$/ 9/' "$work/long_answer" >"$work/long_wrong"
last="100000) \"$(tail -n 1 "$work/long_wrong")\"  \"$(tail -n 1 "$work/long_answer")\" ***"
status=0
"$adapters/output_validator" "$work/long_input" "$work/long_answer" "$work/feedback" <"$work/long_wrong" || status=$?
printf '0\nWrogn output \n1 of 100000 lines differ\nfirst: %s\n' "$last" >"$work/wanted"
if [ "$status" -ne 43 ] || ! cmp -s "$work/wanted" "$work/feedback/judgemessage.txt"; then
    fail "output_validator: the feedback of a long output (exit $status): $(head -c 300 "$work/feedback/judgemessage.txt")"
fi
"$adapters/testlib_checker" "$work/long_input" "$work/long_wrong" "$work/long_answer" 2>"$work/err" || true
[ "$(cat "$work/err")" = "wrong answer 1 of 100000 lines differ; first: $last" ] ||
    fail "testlib_checker: the message of a long output: $(head -c 300 "$work/err")"
"$adapters/cms_comparator" "$work/long_input" "$work/long_answer" "$work/long_wrong" >/dev/null 2>"$work/err" || true
printf 'translate:wrong\n' | cat - "$work/wanted" | cmp -s - "$work/err" ||
    fail "cms_comparator: the message of a long output: $(head -c 300 "$work/err")"
"$adapters/testlib_checker" "$input" "$answer" "$answer" 2>"$work/err"
[ "$(cat "$work/err")" = "ok 100 lines agree" ] || fail "testlib_checker: the ok message: $(cat "$work/err")"
[ "$failures" -eq 0 ] && echo "ok   feedback: verdict, score, lines that differ and the first, in a few hundred bytes"

# The feedback shows the output's bytes printable: a first wrong line of
# terminal controls, a NUL, a carriage return, a lone 0xFF, a backslash and
# a UTF-8 character; a C1 control written in UTF-8; a line of NULs and one
# of "é" past the shown length, cut at a whole escape and a whole character.
# The message the system reads holds no control byte but its line feeds,
# and only valid UTF-8.
repeat() { # COUNT TEXT
    repeated= i=0
    while [ "$i" -lt "$1" ]; do repeated=$repeated$2 i=$((i + 1)); done
    printf '%s' "$repeated"
}
message_of() { # ADAPTER: the file its system reads
    case $1 in
    output_validator) echo "$work/feedback/judgemessage.txt" ;;
    *) echo "$work/err" ;;
    esac
}
# The rows' heredoc expands, taking a backslash before a backslash away.
shown_backslash='\\'
for adapter in output_validator testlib_checker cms_comparator; do
    # name | line 2 of the output, as printf's format | that line as shown
    while IFS='|' read -r name format shown; do
        # shellcheck disable=SC2059 # the row's format is printf's on purpose
        printf '1\n'"$format"'\n' >"$work/hostile"
        tail -n +3 "$answer" >>"$work/hostile"
        got=$(judge "$adapter" "$input" "$work/hostile" "$answer")
        message=$(message_of "$adapter")
        controls=$(LC_ALL=C tr -d '\n\040-\176\200-\377' <"$message" | wc -c)
        if [ "$got" != reject ]; then
            fail "$adapter: $name: got '$got', wanted reject"
        elif [ "$controls" -ne 0 ] || ! iconv -f UTF-8 -t UTF-8 "$message" >/dev/null 2>&1; then
            fail "$adapter: $name: $controls control bytes or not UTF-8: $(od -An -tx1 "$message" | head -n 8)"
        elif ! grep -qF "2) \"$shown\"  \"2 1 3\" ***" "$message"; then
            fail "$adapter: $name: not shown as wanted: $(od -An -tx1 "$message" | head -n 12)"
        else
            echo "ok   $adapter: $name shown printable"
        fi
    done <<ROWS
terminal controls and odd bytes|x\033]0;title\007\033[2J\000a\rb\377 \134x41 \303\251|x\x1b]0;title\x07\x1b[2J\x00a\x0db\xff ${shown_backslash}x41 é
a C1 control in UTF-8 (CSI)|a\302\233[2Jb|a\xc2\x9b[2Jb
a line of NULs past the shown length|$(repeat 60 '\000')|$(repeat 12 '\x00')
a line of "é" past the shown length|$(repeat 30 '\303\251')|$(repeat 24 é)
ROWS
done

# CMS runs its checker alone: a sandbox holding only the checker and the
# three files in its working folder, /usr read-only, no TMPDIR.
if command -v bwrap >/dev/null 2>&1; then
    box="$work/cms box"
    mkdir "$box"
    cp "$adapters/cms_comparator" "$box/checker"
    cp "$input" "$box/input.txt"
    cp "$answer" "$box/correct_output.txt"
    for output in "$answer" "$work/wrong_line"; do
        cp "$output" "$box/user_output.txt"
        status=0
        bwrap --unshare-all --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 \
            --symlink usr/bin /bin --proc /proc --dev /dev --bind "$box" /box --chdir /box --clearenv \
            ./checker input.txt correct_output.txt user_output.txt >"$work/out" 2>"$work/err" || status=$?
        want=1.0
        [ "$output" = "$answer" ] || want=0.0
        [ "$status" -eq 0 ] && [ "$(cat "$work/out")" = "$want" ] ||
            fail "cms_comparator alone in its sandbox: exit $status, '$(cat "$work/out")': $(head -c 200 "$work/err")"
    done
    [ "$(ls "$box" | wc -l)" -eq 4 ] || fail "cms_comparator left files in its working folder: $(ls "$box")"
    echo "ok   cms_comparator alone in its sandbox"
else
    echo "skipped cms_comparator in a sandbox: no bubblewrap"
fi

# The output validator as another user, its standard input a file of
# root's that it could not open by any path (root only).
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$work/other"
    cp "$input" "$answer" "$work/other/"
    cp "$answer" "$work/other/team_output"
    chmod 600 "$work/other/team_output"
    mkdir "$work/other/feedback"
    chmod 755 "$work" "$work/other"
    chmod 777 "$work/other/feedback"
    status=0
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$adapters/output_validator" "$work/other/input" \
        "$work/other/solution" "$work/other/feedback" <"$work/other/team_output" 2>"$work/err" || status=$?
    [ "$status" -eq 42 ] || fail "output_validator as another user, a 0600 file on standard input: exit $status: $(cat "$work/err")"
    echo "ok   output_validator as another user with a 0600 file on standard input"
else
    echo "skipped output_validator as another user: needs root"
fi

# A feedback folder whose name starts with "-", and a judge message planted
# as a link to a file that must stay as it is.
mkdir -- "$work/-feedback"
printf 'keep\n' >"$work/victim"
ln -s "$work/victim" "$work/-feedback/judgemessage.txt"
status=0
"$adapters/output_validator" "$input" "$answer" "$work/-feedback" <"$answer" || status=$?
[ "$status" -eq 42 ] && [ ! -L "$work/-feedback/judgemessage.txt" ] && [ "$(cat "$work/victim")" = keep ] ||
    fail "output_validator with a planted judge message in a folder named -feedback: exit $status"

# testlib's interface: the result file, its XML form, Polygon's arguments,
# the number of arguments.
testlib_row() { # NAME EXPECTED_STATUS ARGUMENT...
    name=$1 expected=$2
    shift 2
    status=0
    "$adapters/testlib_checker" "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$expected" ] || fail "testlib_checker: $name: exit $status, wanted $expected"
}
rm -f "$work/result.txt"
testlib_row "a result file" 0 "$input" "$answer" "$answer" "$work/result.txt"
[ "$(cat "$work/result.txt")" = "ok 100 lines agree" ] && [ ! -s "$work/err" ] ||
    fail "testlib_checker: the result file: '$(cat "$work/result.txt")', standard error '$(cat "$work/err")'"
testlib_row "the XML result" 1 "$input" "$work/wrong_line" "$answer" "$work/result.txt" -appes
grep -q '^<?xml version="1.0" encoding="windows-1251"?><result outcome = "wrong-answer">wrong answer 1 of 100 lines differ; first: 2) &quot;' \
    "$work/result.txt" || fail "testlib_checker: the XML result: $(cat "$work/result.txt")"
testlib_row "Polygon's arguments" 0 --testset tests --group 1 "$input" "$answer" "$answer"
testlib_row "two arguments" 3 "$input" "$answer"
testlib_row "seven arguments" 3 "$input" "$answer" "$answer" "$work/result.txt" -appes extra more
testlib_row "a fifth argument that is not -appes" 3 "$input" "$answer" "$answer" "$work/result.txt" -x
[ "$failures" -eq 0 ] && echo "ok   testlib_checker: result file, XML result, Polygon's arguments, argument counts"

# A large output through a pipe: the adapter's own memory (its VmHWM, read
# until it exits) stays small, as the output is never held.
"$generate" 5000000 9 >"$work/large_input"
"$scorer" <"$work/large_input" >"$work/large_answer"
for adapter in output_validator testlib_checker cms_comparator; do
    case $adapter in
    output_validator)
        "$scorer" <"$work/large_input" |
            "$adapters/output_validator" "$work/large_input" "$work/large_answer" "$work/feedback" &
        ;;
    testlib_checker)
        "$scorer" <"$work/large_input" |
            "$adapters/testlib_checker" "$work/large_input" /dev/stdin "$work/large_answer" 2>/dev/null &
        ;;
    cms_comparator)
        "$scorer" <"$work/large_input" |
            "$adapters/cms_comparator" "$work/large_input" "$work/large_answer" /dev/stdin >/dev/null 2>&1 &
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

# The input validator: every bundled case is well formed; broken ones are not.
for case_dir in "$examples/cases"/*/; do
    status=0
    "$input_validator" <"$case_dir/input" || status=$?
    [ "$status" -eq 42 ] || fail "input_validator: $case_dir: exit $status"
done
draws="1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18"
while IFS='|' read -r name text; do
    status=0
    printf '%s\n' "$text" | "$input_validator" || status=$?
    [ "$status" -eq 43 ] || fail "input_validator: $name: exit $status, wanted 43"
done <<BROKEN
a short draw|1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17
a count larger than the tickets|$draws 2 1 2 3 4 5 6
a number out of range|$draws 1 1 2 3 4 5 2147483648
a letter|$draws 1 1 2 3 4 5 x
a negative count|$draws -1
more than the tickets|$draws 1 1 2 3 4 5 6 7
BROKEN
[ "$failures" -eq 0 ] && echo "ok   input_validator: 42 on every case, 43 on broken inputs"

# The problem package: its layout, every case with the scorer's answers, its
# validators and submissions built from their sources.
package="$work/ticketscoring"
sh "$examples/../problem_package/make_problem_package.sh" "$examples/cases" "$package" >/dev/null
for case_dir in "$examples/cases"/*/; do
    name=${case_dir%/}
    name=${name##*/}
    found=$(ls "$package/data/sample/$name.in" "$package/data/secret/$name.in" 2>/dev/null || true)
    [ -n "$found" ] || { fail "package: no case $name"; continue; }
    "$scorer" <"$found" | cmp -s - "${found%.in}.ans" || fail "package: $name.ans is not the scorer's output"
done
[ -f "$package/data/sample/worked.in" ] || fail "package: the worked example is not its sample"
[ "$(find "$package/data" -name '*.in' | wc -l)" -eq "$(find "$examples/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)" ] ||
    fail "package: not one case for each folder of cases"
for key in 'validation: custom' 'license: ' 'uuid: ' 'name: '; do
    grep -q "^$key" "$package/problem.yaml" || fail "package: problem.yaml has no '$key'"
done
[ -s "$package/problem_statement/problem.en.tex" ] || fail "package: no statement"
status=0
sh "$examples/../problem_package/make_problem_package.sh" "$examples/cases" "$package" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] && [ ! -e "$package/data/data" ] || fail "package: made again into an existing folder (exit $status)"
status=0
sh "$examples/../problem_package/make_problem_package.sh" "$examples/cases" "$work/Ticket_Scoring" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] && [ ! -e "$work/Ticket_Scoring" ] || fail "package: a short name outside [a-z0-9]+ was taken"

validator="$package/output_validators/answer_checker"
c++ -std=c++20 -O2 -o "$work/package_input_validator" "$package/input_validators/ticket_input/"*.cpp ||
    fail "package: its input validator does not build"
c++ -std=c++20 -O2 -o "$work/accepted" "$package/submissions/accepted/ticket_scorer/"*.cpp ||
    fail "package: its accepted submission does not build"
c++ -std=c++20 -O2 -o "$work/wrong_answer" "$package/submissions/wrong_answer/"*.cpp ||
    fail "package: its wrong-answer submission does not build"
if sh "$validator/build" >"$work/build" 2>&1; then
    rejected=0
    for in_file in "$package"/data/*/*.in; do
        status=0
        "$work/package_input_validator" <"$in_file" || status=$?
        [ "$status" -eq 42 ] || fail "package: its input validator gave $status on ${in_file##*/}"
        status=0
        "$work/accepted" <"$in_file" | "$validator/run" "$in_file" "${in_file%.in}.ans" "$work/feedback" || status=$?
        [ "$status" -eq 42 ] || fail "package: the accepted submission got $status on ${in_file##*/}"
        status=0
        "$work/wrong_answer" <"$in_file" | "$validator/run" "$in_file" "${in_file%.in}.ans" "$work/feedback" || status=$?
        [ "$status" -ne 43 ] || rejected=$((rejected + 1))
    done
    [ "$rejected" -gt 0 ] || fail "package: the wrong-answer submission was never rejected"
else
    fail "package: its validator does not build: $(cat "$work/build")"
fi
[ "$failures" -eq 0 ] && echo "ok   problem package: layout, answers, validators and submissions"
[ "$failures" -eq 0 ]
