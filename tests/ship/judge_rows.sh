#!/bin/sh
# ticket_judge's rows against programs built for them (judge_rows/): each
# verdict from the clock or the count that decides it, never from another
# (CPU time while another process takes the same CPU, a sleeper's wall
# clock, a burner's CPU time, an out-of-memory kill that the program
# outlives, memory counted over the whole run); the reason line under each
# row that is not correct; programs refused before anything runs; -x;
# the results folder (-d and the default one) beside a cases folder that
# is never written; two judgings at once; --json against the table; and a
# cases folder inside a system folder that the sandbox shows.
#
# Leftovers are found by executable: every program here is built with an
# identifier of this run, so the only processes that can match its bytes
# are this run's own, and only those are ever ended.
#   judge_rows.sh EXAMPLES_DIR ANSWER_CHECKER
# The judge is $TICKET_JUDGE, else ticket_judge on PATH; judge_runner
# (for `judge_runner probe`) is on PATH or beside it.
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 checker=$2
here=$(cd "$(dirname "$0")" && pwd)
judge=${TICKET_JUDGE:-ticket_judge}
command -v "$judge" >/dev/null 2>&1 || {
    echo "FAIL no judge: $judge"
    exit 1
}
probe=$(judge_runner probe 2>/dev/null || "$(dirname "$(command -v "$judge")")/judge_runner" probe 2>/dev/null || true)
memory_group=no
case $probe in
*memory*) memory_group=yes ;;
esac

# A spinner of a row still running when the test ends is ended with it.
spinner=
trap '[ -z "$spinner" ] || kill -KILL "$spinner" 2>/dev/null; rm -rf "$work"' EXIT

# The default results folders are made in the test's own folder, which
# the run's own users (as root) may pass through.
chmod 711 "$work"
mkdir -m 755 "$work/tmp"
TMPDIR="$work/tmp"
export TMPDIR
cases="$work/cases"
mkdir "$cases"
mkdir "$cases/worked"
cp "$examples/cases/worked/input" "$examples/cases/worked/solution" "$cases/worked/"

# Every name in a folder, with its type and mode, and every file's checksum.
snapshot() {
    (cd "$1" && find . -printf '%y %m %p\n' | sort && find . -type f -exec cksum {} + | sort)
}
snapshot "$cases" >"$work/cases_before"

run_id="$$-$(date +%s%N)"
built=
build() { # NAME [CC_OPTIONS...]
    name=$1
    shift
    cc -O1 -DRUN_ID="\"$run_id\"" "$@" -o "$work/$name" "$here/judge_rows/program.c"
    built="$built $name"
}
# The case's solution as a C string, for a program that answers.
answer=$(sed -e 's/.*/"&\\n"/' "$cases/worked/solution" | tr -d '\n')
answering() { # NAME [CC_OPTIONS...]
    name=$1
    shift
    build "$name" -DANSWER="$answer" "$@"
}
answering answer
answering answer_after_cpu -DBURN_CPU=0.7
answering answer_slowly -DBURN_CPU=0.3
answering answer_with_errors -DERRORS='"a note on standard error\n"'
answering child_out_of_memory -DCHILD_WITHOUT_END
answering touch_300_mib -DTOUCH_MIB=300
answering four_children -DCHILDREN=4 -DCHILD_MIB=20
build spinner -DSPIN
build sleeper -DSLEEP=60
build segv -DERRORS='"segv coming\n"' -DSEGV
build wrong_slowly -DBURN_CPU=0.3 -DANSWER='"wrong\n"'
# Lines 2 and 3 wrong, line 2 with an escape (ESC) in it.
build wrong_with_escape -DANSWER='"1 1 3 2 3\n2 3 \0337\n5\n4 1 6 2 3\n"'

leftovers() { running_built "$work"; }
built_sizes=$(for name in $built; do stat -c %s "$work/$name"; done | tr '\n' ' ')

# judging [JUDGE_OPTIONS...] PROGRAM CASES: the judge's standard output in
# $work/table, its standard error in $work/errors, its exit status in
# `status`, the results folder of its first line in `results`.
judging() {
    status=0
    ${JUDGE_WRAPPER:-} "$judge" "$@" </dev/null >"$work/table" 2>"$work/errors" || status=$?
    results=$(sed -n '1s/^results: //p' "$work/table")
}

# A row's columns: the case's row (`row`), its verdict and score (fixed
# columns), wall and CPU time in ms and memory in MiB (counted from the
# end: time "ms" cpu "ms" memory "MiB"), and the reason line under it
# (`reason`, its four blanks kept).
read_row() { # CASE
    row=$(grep "^$1 " "$work/table" | head -n 1 || true)
    verdict=$(printf '%s\n' "$row" | cut -c 26-52 | sed 's/ *$//')
    score=$(printf '%s\n' "$row" | cut -c 54-58 | tr -d ' ')
    wall=$(printf '%s\n' "$row" | awk 'NF >= 6 { print $(NF - 5) }')
    cpu=$(printf '%s\n' "$row" | awk 'NF >= 6 { print $(NF - 3) }')
    mib=$(printf '%s\n' "$row" | awk 'NF >= 6 { split($(NF - 1), m, "."); print m[1] }')
    reason=$(awk -v row="$row" 'found { print; exit } $0 == row { found = 1 }' "$work/table")
}

# within VALUE RANGE: RANGE is "-" (anything), "LOW-HIGH" or "LOW-".
within() {
    case $2 in
    -) return 0 ;;
    *-) [ "$1" -ge "${2%-}" ] ;;
    *) [ "$1" -ge "${2%-*}" ] && [ "$1" -le "${2#*-}" ] ;;
    esac
}

# The first CPU the test may run on, for the judge and a spinner beside it.
first_cpu=$(taskset -pc $$ | sed 's/.*: *//' | cut -d, -f1 | cut -d- -f1)

# The rows: a program judged on the one case, the verdict it must get (and
# score 10 for "Correct solution", else 0, and exit status 0 or 1), what
# the reason line must hold (phrases split at ";"), and ranges of the wall
# and CPU columns in ms and of the memory column in MiB. Needs: "memory"
# (a memory group; else the row is skipped), "contended" (the judge and a
# spinner pinned to one CPU, so that the run gets half of it: a judge that
# limited the wall clock to the CPU limit, or took the wall clock for CPU
# time, would give a time limit).
while IFS='|' read -r judged wanted holds wall_range cpu_range mib_range needs; do
    # shellcheck disable=SC2086 # the row's name, program and options
    set -- $judged
    name=$1 program=$2
    shift 2
    # The row's other fields, trimmed.
    wanted=$(echo "$wanted" | sed 's/^ *//; s/ *$//')
    holds=$(echo "$holds" | sed 's/^ *//; s/ *$//')
    wall_range=$(echo "$wall_range" | tr -d ' ') cpu_range=$(echo "$cpu_range" | tr -d ' ')
    mib_range=$(echo "$mib_range" | tr -d ' ') needs=$(echo "$needs" | tr -d ' ')
    if [ "$needs" = memory ] && [ "$memory_group" = no ]; then
        echo "skipped $name: no memory control group can be made here (judge_runner probe: $probe)"
        continue
    fi
    JUDGE_WRAPPER=
    if [ "$needs" = contended ]; then
        taskset -c "$first_cpu" "$work/spinner" &
        spinner=$!
        sleep 0.2
        JUDGE_WRAPPER="taskset -c $first_cpu"
    fi
    judging "$@" "$work/$program" "$cases"
    if [ -n "$spinner" ]; then
        kill -KILL "$spinner"
        wait "$spinner" 2>/dev/null || true
        spinner=
    fi
    JUDGE_WRAPPER=
    read_row worked
    wanted_score=0 wanted_status=1
    [ "$wanted" != "Correct solution" ] || wanted_score=10 wanted_status=0
    problem=
    [ "$verdict" = "$wanted" ] || problem="verdict '$verdict', wanted '$wanted'"
    [ "$score" = "$wanted_score" ] || problem="$problem; score '$score', wanted $wanted_score"
    [ "$status" -eq "$wanted_status" ] || problem="$problem; exit $status, wanted $wanted_status"
    if [ -n "$row" ]; then
        within "$wall" "$wall_range" || problem="$problem; wall clock $wall ms, wanted $wall_range"
        within "$cpu" "$cpu_range" || problem="$problem; CPU time $cpu ms, wanted $cpu_range"
        within "$mib" "$mib_range" || problem="$problem; memory $mib MiB, wanted $mib_range"
    fi
    if [ "$wanted" != "Correct solution" ]; then
        case $reason in
        "    "[!\ ]*) ;;
        *) problem="$problem; no reason line under the row" ;;
        esac
        saved_ifs=$IFS
        IFS=';'
        for phrase in $holds; do
            case $reason in
            *"$phrase"*) ;;
            *) problem="$problem; the reason does not hold '$phrase'" ;;
            esac
        done
        IFS=$saved_ifs
    elif [ -n "$reason" ] && [ "${reason#    }" != "$reason" ]; then
        problem="$problem; a reason line under a correct row"
    fi
    if [ -n "$problem" ]; then
        fail "$name: ${problem#; }"
        cat "$work/table" "$work/errors"
    else
        echo "ok   $name: $(printf '%s\n' "$row" | sed 's/  */ /g')"
    fi
    no_leftovers "$name"
done <<'ROWS'
contended_cpu        answer_after_cpu    -t 1          | Correct solution        | -                             | 900-2999  | 650-999 | -   | contended
sleeper              sleeper             -t 1          | Time limit (wall clock) | wall clock;the program waited | 2900-3600 | 0-300   | -   |
burner               spinner             -t 0.5 -w 5   | Time limit (CPU)        | CPU;limit of 0.5 s            | -         | 480-899 | -   |
child_out_of_memory  child_out_of_memory -m 64 -t 2    | Memory limit            | out-of-memory;64 MiB          | -         | -       | -   | memory
touch_300_mib        touch_300_mib       -m 256 -t 2   | Memory limit            | out-of-memory;256 MiB         | -         | -       | -   | memory
four_children        four_children       -m 256 -t 2   | Correct solution        | -                             | -         | -       | 70- | memory
segv                 segv                -t 1          | Run error (signal SEGV) | signal SEGV;segv coming       | -         | -       | -   |
ROWS

# A wrong answer's reason: how many lines differ, and the first differing
# line of the checker's own report on the same output, shown printable
# (its escape as \033 or \x1b, never as the byte itself).
judging -t 1 "$work/wrong_with_escape" "$cases"
read_row worked
if [ "$verdict" != "Wrogn output" ] || [ "$status" -ne 1 ] || [ ! -f "$results/worked/output" ]; then
    fail "a wrong answer: verdict '$verdict', exit $status, output saved: $(ls "$results/worked" 2>&1)"
    cat "$work/table" "$work/errors"
else
    "$checker" "$cases/worked/input" "$results/worked/output" "$cases/worked/solution" >"$work/own_report"
    first=$(grep ' \*\*\*$' "$work/own_report" | head -n 1)
    differ=$(grep -c ' \*\*\*$' "$work/own_report" || true)
    compared=$(grep -c '^[0-9][0-9]*) ' "$work/own_report" || true)
    octal=$(printf '%s' "$first" | LC_ALL=C od -An -v -tu1 |
        LC_ALL=C awk '{ for (i = 1; i <= NF; i++) { c = $i + 0; if (c < 32 || c > 126 || c == 92) printf "\\%03o", c; else printf "%c", c } }')
    hex=$(printf '%s' "$first" | LC_ALL=C od -An -v -tu1 |
        LC_ALL=C awk '{ for (i = 1; i <= NF; i++) { c = $i + 0; if (c < 32 || c > 126 || c == 92) printf "\\x%02x", c; else printf "%c", c } }')
    case $reason in
    "    $differ of $compared lines differ; first: $octal" | "    $differ of $compared lines differ; first: $hex") ok=yes ;;
    *) ok=no ;;
    esac
    if [ "$ok" = no ] || [ "$differ" -ne 2 ] || printf '%s' "$reason" | LC_ALL=C grep -q '[^ -~]'; then
        fail "a wrong answer's reason: '$reason', wanted '    $differ of $compared lines differ; first: $octal'"
    else
        echo "ok   a wrong answer's reason: $reason"
    fi
fi
no_leftovers "a wrong answer"

# Programs that are neither compiled nor scripts with a #! line are refused
# before anything runs: no row, no results folder left behind. The same
# script with its #! line is judged (it writes the answer).
printf "printf '%%s\\\\n' %s\n" "$(sed -e "s/.*/'&'/" "$cases/worked/solution" | tr '\n' ' ')" >"$work/no_hash_bang"
chmod +x "$work/no_hash_bang"
{ echo '#!/bin/sh'; cat "$work/no_hash_bang"; } >"$work/hash_bang"
chmod +x "$work/hash_bang"
for program in "$work/no_hash_bang" "$here/judge_rows/program.c"; do
    ls -A "$TMPDIR" >"$work/tmp_before"
    judging -t 1 "$program" "$cases"
    if [ "$status" -ne 2 ] || [ -s "$work/table" ] || [ "$(wc -l <"$work/errors")" -ne 1 ] ||
        ! grep -qF 'not executable: a #! line or a compiled program is needed' "$work/errors"; then
        fail "$(basename "$program"): exit $status, wanted 2 with no table and one line on standard error"
        cat "$work/table" "$work/errors"
    elif ! ls -A "$TMPDIR" | cmp -s - "$work/tmp_before"; then
        fail "$(basename "$program"): refused, but left in $TMPDIR: $(ls -A "$TMPDIR" | comm -13 "$work/tmp_before" -)"
    else
        echo "ok   $(basename "$program") refused: $(cat "$work/errors")"
    fi
done
judging -t 1 "$work/hash_bang" "$cases"
read_row worked
[ "$verdict" = "Correct solution" ] && [ "$status" -eq 0 ] ||
    fail "the script with its #! line: exit $status: $(cat "$work/table" "$work/errors")"

# -x: the cases after the first that is not correct are not judged. Without
# -x the same cases are judged to the end. Both tables, with --json, must
# agree with their JSON; the case with a quote and a backslash in its name
# shows it printable in both.
mkdir "$work/stop"
for name in a_ok b_wrong c_ok 'd_"quoted\name'; do
    mkdir "$work/stop/$name"
    cp "$cases/worked/input" "$cases/worked/solution" "$work/stop/$name/"
done
sed 's/^3$/5/' "$cases/worked/solution" >"$work/stop/b_wrong/solution"
for stop in -x ""; do
    judging -t 1 $stop --json "$work/results.json" "$work/answer" "$work/stop"
    problem=
    read_row b_wrong
    [ "$verdict" = "Wrogn output" ] || problem="b_wrong: '$row'"
    read_row c_ok
    if [ -n "$stop" ]; then
        [ "$verdict" = "Not judged" ] && [ "$score" = 0 ] || problem="$problem; c_ok: '$row'"
        [ "$reason" = "    not run: an earlier case was not correct (-x)" ] || problem="$problem; c_ok's reason: '$reason'"
        grep -Eq '^total +10/40  slowest: ' "$work/table" || problem="$problem; the total: $(tail -n 1 "$work/table")"
    else
        [ "$verdict" = "Correct solution" ] || problem="$problem; c_ok: '$row'"
        grep -Eq '^total +30/40  slowest: ' "$work/table" || problem="$problem; the total: $(tail -n 1 "$work/table")"
        grep -Eq '^d_"quoted(\\134|\\x5c|\\\\)name +Correct solution +10 ' "$work/table" ||
            problem="$problem; the quoted name's row: $(grep '^d_' "$work/table" || true)"
    fi
    [ "$status" -eq 1 ] || problem="$problem; exit $status, wanted 1"
    if [ ! -f "$work/results.json" ]; then
        problem="$problem; no JSON file"
    elif ! python3 "$here/judge_rows/json_agrees.py" "$work/table" "$work/results.json" "$status" >"$work/json_problems" 2>&1; then
        problem="$problem; the JSON: $(cat "$work/json_problems")"
    fi
    if [ -n "$problem" ]; then
        fail "${stop:-without -x}: ${problem#; }"
        cat "$work/table" "$work/errors" "$work/results.json"
        echo
    else
        echo "ok   ${stop:-without -x}: c_ok $(echo "$verdict" | tr 'A-Z' 'a-z'); --json agrees with the table"
    fi
    rm -f "$work/results.json"
    no_leftovers "${stop:-without -x}"
done

# -d DIR (made when missing): the case's output, errors, report (the
# checker's own report on that output) and meta under DIR/CASE/. Without
# -d, the first line names a new folder in $TMPDIR that holds the same.
# Either way the cases folder is not written.
results_complete() { # DIR: what a correct run of answer_with_errors leaves
    cmp -s "$1/worked/output" "$cases/worked/solution" &&
        printf 'a note on standard error\n' | cmp -s - "$1/worked/errors" &&
        "$checker" "$cases/worked/input" "$1/worked/output" "$cases/worked/solution" | cmp -s - "$1/worked/report" &&
        grep -q '^time:[0-9.]*$' "$1/worked/meta" && grep -q '^time-wall:[0-9.]*$' "$1/worked/meta"
}
for given in "$work/given results" ""; do
    ls -A "$TMPDIR" >"$work/tmp_before"
    judging -t 1 ${given:+-d "$given"} "$work/answer_with_errors" "$cases"
    read_row worked
    problem=
    [ "$verdict" = "Correct solution" ] && [ "$status" -eq 0 ] || problem="exit $status, verdict '$verdict'"
    if [ -n "$given" ]; then
        [ "$results" = "$given" ] || problem="$problem; line 1 '$(head -n 1 "$work/table")', wanted 'results: $given'"
    else
        case $results in
        "$TMPDIR"/ticket_judge.??????) ;;
        *) problem="$problem; line 1 '$(head -n 1 "$work/table")', wanted a folder $TMPDIR/ticket_judge.XXXXXX" ;;
        esac
        grep -qxF "${results##*/}" "$work/tmp_before" && problem="$problem; $results is not new"
    fi
    if [ -z "$problem" ] && ! results_complete "$results"; then
        problem="the results folder: $(ls -l "$results/worked" 2>&1; cat "$results/worked/meta" 2>&1 || true)"
    fi
    snapshot "$cases" >"$work/cases_after"
    cmp -s "$work/cases_before" "$work/cases_after" || problem="$problem; the cases folder changed: $(diff "$work/cases_before" "$work/cases_after" || true)"
    label="the default results folder"
    [ -z "$given" ] || label="-d DIR"
    if [ -n "$problem" ]; then
        fail "$label: ${problem#; }"
        cat "$work/table" "$work/errors"
    else
        echo "ok   $label: $results holds output, errors, report and meta"
    fi
done
no_leftovers "the results folder"

# Two judgings of one cases folder at once, each with its own default
# results folder, a correct program and a wrong one, both slow: each folder
# is complete and agrees with its own table; nothing is mixed.
mkdir "$work/six"
for number in 1 2 3 4 5 6; do
    mkdir "$work/six/case_$number"
    cp "$cases/worked/input" "$cases/worked/solution" "$work/six/case_$number/"
done
snapshot "$work/six" >"$work/six_before"
"$judge" -t 2 "$work/answer_slowly" "$work/six" >"$work/table_right" 2>"$work/errors_right" &
right=$!
"$judge" -t 2 "$work/wrong_slowly" "$work/six" >"$work/table_wrong" 2>"$work/errors_wrong" &
wrong=$!
right_status=0 wrong_status=0
wait "$right" || right_status=$?
wait "$wrong" || wrong_status=$?
# consistent SIDE STATUS VERDICT OUTPUT_FILE: the side's table has six rows
# of VERDICT and exit STATUS; its results folder has every case's files,
# the output that program writes and a report whose verdict line is the
# row's.
consistent() {
    side_table="$work/table_$1"
    side_results=$(sed -n '1s/^results: //p' "$side_table")
    [ "$2" -eq "$3" ] || { echo "exit $2, wanted $3"; return; }
    [ -n "$side_results" ] && [ -d "$side_results" ] || { echo "no results folder: $(head -n 1 "$side_table")"; return; }
    for number in 1 2 3 4 5 6; do
        case_results="$side_results/case_$number"
        grep -Eq "^case_$number +$4 " "$side_table" || { echo "case_$number's row: $(grep "^case_$number " "$side_table")"; return; }
        for file in output errors report meta; do
            [ -f "$case_results/$file" ] || { echo "no $file in $case_results"; return; }
        done
        cmp -s "$case_results/output" "$5" || { echo "case_$number's output is not its program's"; return; }
        [ "$(tail -n 1 "$case_results/report")" = "$4 " ] ||
            { echo "case_$number's report ends '$(tail -n 1 "$case_results/report")', its row '$4'"; return; }
    done
}
printf 'wrong\n' >"$work/wrong_output"
problem_right=$(consistent right "$right_status" 0 "Correct solution" "$cases/worked/solution")
problem_wrong=$(consistent wrong "$wrong_status" 1 "Wrogn output" "$work/wrong_output")
snapshot "$work/six" >"$work/six_after"
if [ -n "$problem_right$problem_wrong" ] || ! cmp -s "$work/six_before" "$work/six_after"; then
    fail "two judgings at once: the correct one: ${problem_right:-fine}; the wrong one: ${problem_wrong:-fine}"
    cat "$work/table_right" "$work/errors_right" "$work/table_wrong" "$work/errors_wrong"
    diff "$work/six_before" "$work/six_after" || true
elif [ "$(sed -n 1p "$work/table_right")" = "$(sed -n 1p "$work/table_wrong")" ]; then
    fail "two judgings at once share a results folder: $(sed -n 1p "$work/table_right")"
else
    echo "ok   two judgings at once, each with its own results folder"
fi
no_leftovers "two judgings at once"

# Two judgings at once with the same -d DIR: the second, started once the
# first has judged a case (its report is written) and while it still runs,
# is refused and writes nothing there; once the first has ended, DIR may
# be used again.
shared="$work/shared results"
"$judge" -t 2 -d "$shared" "$work/answer_slowly" "$work/six" >"$work/table_right" 2>"$work/errors_right" &
right=$!
tries=0
until [ -s "$shared/case_1/report" ] || [ "$tries" -ge 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
first_running=no
! kill -0 "$right" 2>/dev/null || first_running=yes
judging -t 2 -d "$shared" "$work/wrong_slowly" "$work/six"
refusal=$(head -n 1 "$work/errors")
right_status=0
wait "$right" || right_status=$?
problem_right=$(consistent right "$right_status" 0 "Correct solution" "$cases/worked/solution")
if [ "$first_running" = no ]; then
    fail "the same -d DIR: the first judging had ended before the second started (the test has no teeth here)"
    cat "$work/table_right" "$work/errors_right"
elif [ "$status" -ne 2 ] || [ -s "$work/table" ] || [ -z "$refusal" ]; then
    fail "the same -d DIR: the second judging: exit $status, wanted 2 with no table and a message"
    cat "$work/table" "$work/errors"
elif [ -n "$problem_right" ]; then
    fail "the same -d DIR: the first judging: $problem_right"
    cat "$work/table_right" "$work/errors_right"
else
    judging -t 2 -d "$shared" "$work/wrong_slowly" "$work/six"
    if [ "$status" -ne 1 ] || ! grep -Eq '^total +0/60  slowest: ' "$work/table"; then
        fail "the same -d DIR once the first judging ended: exit $status"
        cat "$work/table" "$work/errors"
    else
        echo "ok   the same -d DIR: refused while another judging uses it ($refusal), then taken"
    fi
fi
no_leftovers "the same -d DIR"

# A cases folder inside a system folder that the sandbox shows, ROOT's
# with -r ROOT, is refused before anything runs. The same cases in a
# folder named usr that is not ROOT's are not refused for it.
mkdir -p "$work/root/usr" "$work/elsewhere/usr"
cp -R "$cases" "$work/root/usr/cases"
cp -R "$cases" "$work/elsewhere/usr/cases"
judging -r "$work/root" -t 1 "$work/answer" "$work/root/usr/cases"
if [ "$status" -ne 2 ] || [ -s "$work/table" ] || ! grep -q '/usr\b' "$work/errors"; then
    fail "cases inside ROOT/usr: exit $status, wanted 2, no table and a message naming /usr"
    cat "$work/table" "$work/errors"
else
    echo "ok   cases inside ROOT/usr refused: $(cat "$work/errors")"
fi
judging -r "$work/root" -t 1 "$work/answer" "$work/elsewhere/usr/cases"
if grep -q 'which the sandbox shows\|inside /usr' "$work/errors"; then
    fail "cases in another folder named usr refused as ROOT's: $(cat "$work/errors")"
fi
# Teeth: the same cases outside any system folder are judged.
judging -r / -t 1 "$work/answer" "$work/elsewhere/usr/cases"
read_row worked
[ "$verdict" = "Correct solution" ] && [ "$status" -eq 0 ] ||
    fail "the same cases outside ROOT with -r /: exit $status: $(cat "$work/table" "$work/errors")"
no_leftovers "-r ROOT"

snapshot "$cases" >"$work/cases_after"
if ! cmp -s "$work/cases_before" "$work/cases_after"; then
    fail "the cases folder changed:"
    diff "$work/cases_before" "$work/cases_after" || true
fi
[ "$failures" -eq 0 ]
