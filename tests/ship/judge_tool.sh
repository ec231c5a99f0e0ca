#!/bin/sh
# The judge as a tool: help and version, usage errors and every judge error
# that can be found before running (status 2, one message on standard
# error, no table, nothing run), limits given in milliseconds at most, a
# case the checker's comparison cannot judge (its own verdict, status 2,
# the table intact), case names shown printable, --json, and a large case
# judged while the judge's own memory stays small. The runner alone
# (judge_runner, on PATH) opens no link and takes no failed read for an
# end.
#   judge_tool.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER GENERATE_INPUT
# The judge is $TICKET_JUDGE, else ticket_judge on PATH.
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 scorer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") generate=$4
judge=$(command -v "${TICKET_JUDGE:-ticket_judge}") || {
    echo "FAIL no judge: ${TICKET_JUDGE:-ticket_judge}"
    exit 1
}
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$examples/../CMakeLists.txt")

# The results folders the judge makes for itself are made here.
chmod 711 "$work"
mkdir -m 755 "$work/tmp"
TMPDIR="$work/tmp"
export TMPDIR
cases="$work/cases with blanks"
cp -R "$examples/cases" "$cases"
# A program that leaves a mark when it runs (without the sandbox), so that
# a judge error found before running can be seen to have run nothing.
printf '#!/bin/sh\n: >"%s/ran"\nexec "%s"\n' "$work" "$scorer" >"$work/marking scorer"
chmod +x "$work/marking scorer"
: >"$work/not executable"
mkdir "$work/empty" "$work/no input" "$work/no input/a" "$work/no solution" "$work/no solution/a"
: >"$work/no input/a/solution"
: >"$work/no solution/a/input"
: >"$work/a file"
mkdir "$work/no bubblewrap"
ln -s "$(command -v env)" "$work/no bubblewrap/env"

# row NAME EXPECTED_STATUS STDOUT STDERR ARGUMENT...: the judge with
# ARGUMENT... (and $ROW_PATH for PATH, when set) must exit with
# EXPECTED_STATUS; STDOUT and STDERR are what each stream must be:
# "empty", "usage" (holds the usage), "version" (the version line alone),
# "one line" (one line, from the judge) or "any"; when nothing may be
# printed on standard output, nothing may have run either, and no results
# folder may be left behind.
row() {
    name=$1 expected=$2 want_out=$3 want_err=$4
    shift 4
    rm -f "$work/ran"
    ls -A "$TMPDIR" >"$work/tmp_before"
    status=0
    env ${ROW_PATH:+PATH="$ROW_PATH"} "$judge" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    problem=
    [ "$status" -eq "$expected" ] || problem="exit $status, wanted $expected"
    for stream in out err; do
        want=$want_out
        [ "$stream" = out ] || want=$want_err
        case $want in
        empty) [ ! -s "$work/$stream" ] || problem="$problem; std$stream is not empty" ;;
        usage) grep -q '^usage: ticket_judge \[OPTIONS\] PROGRAM CASES_DIR$' "$work/$stream" ||
            problem="$problem; no usage on std$stream" ;;
        version) [ "$(cat "$work/$stream")" = "ticket_judge $version" ] ||
            problem="$problem; std$stream is not 'ticket_judge $version'" ;;
        "one line") [ "$(wc -l <"$work/$stream")" -eq 1 ] && grep -q '^ticket_judge: ' "$work/$stream" ||
            problem="$problem; std$stream is not one line from the judge" ;;
        esac
    done
    if [ "$want_out" = empty ]; then
        [ ! -e "$work/ran" ] || problem="$problem; the program ran"
        ls -A "$TMPDIR" | cmp -s - "$work/tmp_before" || problem="$problem; a results folder was left in $TMPDIR"
    fi
    if [ -n "$problem" ]; then
        fail "$name: ${problem#; }"
        head -n 4 "$work/out" "$work/err"
    else
        echo "ok   $name"
    fi
}

program="$work/marking scorer"
row "-h" 0 usage empty -h
row "--help" 0 usage empty --help
row "--version" 0 version empty --version
row "unknown option" 2 empty "one line" --no-such-option "$program" "$cases"
row "-c is no option" 2 empty "one line" -c answer_checker "$program" "$cases"
row "--runner is no option" 2 empty "one line" --runner judge_runner "$program" "$cases"
row "a value missing" 2 empty "one line" -t
row "one argument" 2 empty "one line" "$program"
row "three arguments" 2 empty "one line" "$program" "$cases" "$cases"
# Limits that are not numbers, or out of range: a time is seconds above 0
# with at most three decimals (milliseconds).
for limit in "-t 0" "-t abc" "-t 1.2345" "-t 1s" "-t -1" "-t ''" "-w 0" "-w 0.0001" "-w x" "-m abc" "-m -1" \
    "-o 0" "-p 0" "-f 3" "-e NOVALUE" "-e 1X=2" "-d ''" "--json ''" "--first-uid 10"; do
    eval "row \"$limit\" 2 empty \"one line\" $limit \"\$program\" \"\$cases\""
done
# Accepted: milliseconds, and a wall clock shorter than the CPU time.
row "-t 1.234" 0 any empty --no-sandbox -m 0 -t 1.234 "$program" "$cases"
grep -q '1.234 s CPU' "$work/out" || fail "-t 1.234: the limits line: $(sed -n 2p "$work/out")"
row "-w below -t" 0 any empty --no-sandbox -m 0 -t 5 -w 1 "$program" "$cases"
row "no such program" 2 empty "one line" "$work/no_such_program" "$cases"
row "an empty file as the program" 2 empty "one line" "$work/not executable" "$cases"
row "a folder as the program" 2 empty "one line" "$work/empty" "$cases"
row "no cases folder" 2 empty "one line" "$program" "$work/no_such_cases"
row "empty cases folder" 2 empty "one line" "$program" "$work/empty"
row "a case without input" 2 empty "one line" "$program" "$work/no input"
row "a case without solution" 2 empty "one line" "$program" "$work/no solution"
row "not a system root" 2 empty "one line" -r "$work/empty" "$program" "$cases"
row "-r without the sandbox" 2 empty "one line" --no-sandbox -r / "$program" "$cases"
row "-d a file" 2 empty "one line" -d "$work/a file" "$program" "$cases"
row "-d inside the cases" 2 empty "one line" -d "$cases/worked/results" "$program" "$cases"
[ ! -e "$cases/worked/results" ] || fail "-d inside the cases: the folder was made"
ROW_PATH="$work/no bubblewrap" row "no bubblewrap" 2 empty "one line" "$program" "$cases"
ROW_PATH=
grep -q 'bubblewrap' "$work/err" || fail "no bubblewrap: the message does not name it: $(cat "$work/err")"

# A case's input or solution that is a link (here to a file the program
# must not see), or a case folder that is a link, is refused before
# anything runs.
printf 'secret\n' >"$work/secret"
for file in input solution; do
    mkdir -p "$work/linked $file/a"
    cp "$cases/worked/input" "$cases/worked/solution" "$work/linked $file/a/"
    ln -sf "$work/secret" "$work/linked $file/a/$file"
    row "a linked $file" 2 empty "one line" "$program" "$work/linked $file"
done
mkdir "$work/linked case"
ln -s "$cases/worked" "$work/linked case/a"
row "a case folder that is a link" 2 empty "one line" "$program" "$work/linked case"
# So is a cases folder inside a folder that the sandbox shows.
mkdir -p "$work/root/usr/share"
cp -R "$cases" "$work/root/usr/share/cases"
row "cases the sandbox shows" 2 empty "one line" -r "$work/root" "$program" "$work/root/usr/share/cases"

# The runner itself opens no link either, so one planted after those
# checks is not followed: the run is a judge error, the checker not run.
runner=$(command -v judge_runner)
status=0
"$runner" run --meta "$work/meta" --input "$work/linked input/a/input" --output "$work/o" --errors "$work/e" \
    --time 1 --memory 0 --output-limit 1024 --errors-limit 1024 --processes 1 -- /bin/cat || status=$?
grep -q '^status:XX$' "$work/meta" && [ "$status" -eq 0 ] || fail "the runner fed a linked input: $(cat "$work/meta")"
# An input that cannot be read (every read of the runner's own memory file
# at offset 0 fails) is a judge error too, not an input that ended. The
# shell's pid is the runner's once it execs it; /proc/self is a link, which
# the runner refuses as a folder.
status=0
sh -c 'exec "$0" run --meta "$1" --input "/proc/$$/mem" --output "$2" --errors "$3" \
    --time 1 --memory 0 --output-limit 1024 --errors-limit 1024 --processes 1 -- /bin/cat' \
    "$runner" "$work/meta" "$work/o" "$work/e" || status=$?
grep -q '^message:cannot read the input file$' "$work/meta" && [ "$status" -eq 0 ] ||
    fail "the runner took a failed read of the input for its end: $(cat "$work/meta")"
status=0
"$runner" open "$work/linked solution/a/solution" -- cat >"$work/o" 2>"$work/e" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$work/o" ] || fail "the runner opened a linked solution: exit $status"

# A program whose name starts with "-", after "--"; cases whose names have
# a line feed, a UTF-8 letter and a right-to-left override, every byte
# outside printable ASCII shown escaped in their rows.
cp "$program" "$work/-marking"
mkdir "$work/odd"
for name in 'two
lines' "$(printf 'caf\303\251')" "$(printf 'right\342\200\256left')"; do
    mkdir "$work/odd/$name"
    cp "$cases/worked/input" "$cases/worked/solution" "$work/odd/$name/"
done
(cd "$work" && row "a program named -marking" 0 any empty --no-sandbox -m 0 -- -marking odd)
grep -Eq '^two\\(012|x0a|n)lines +Correct solution +10 ' "$work/out" ||
    fail "a line feed in a case name: $(cat "$work/out")"
if LC_ALL=C grep -n '[^ -~]' "$work/out" >"$work/unescaped"; then
    fail "bytes outside printable ASCII in the table: $(od -c "$work/unescaped" | head -n 8)"
fi
row "every case correct" 0 any empty --no-sandbox -m 0 "$program" "$cases"

# The host's own root given as the system root: the same as without -r.
row "-r /" 0 any empty -r / -m 0 -e ASAN_OPTIONS=detect_leaks=0 "$scorer" "$cases"
grep -Eq '^total +30/30  slowest: ' "$work/out" || fail "-r /: $(cat "$work/out")"

# --json: the same results as the table, loaded back.
row "--json" 0 any empty --no-sandbox -m 0 --json "$work/results.json" "$program" "$cases"
python3 -c '
import json, sys
judged = json.load(open(sys.argv[1]))
summary = judged["summary"]
assert [entry["case"] for entry in judged["cases"]] == ["random_100", "repeated_numbers", "worked"], judged["cases"]
assert (summary["score"], summary["possible"], summary["exit_status"]) == (30, 30, 0), summary
' "$work/results.json" || fail "--json: $(cat "$work/results.json")"

# A case whose input has no ticket count: the comparison cannot judge it,
# which is not a wrong answer. The row keeps its columns and has the
# message under it; the message goes to standard error as well.
mkdir "$cases/broken input"
printf '1 2 3\n' >"$cases/broken input/input"
: >"$cases/broken input/solution"
row "a judge error" 2 any "one line" --no-sandbox -m 0 "$program" "$cases"
grep -Eq '^broken input +Judge error +0 +[0-9]+ ms +[0-9]+ ms +[0-9.]+ MiB$' "$work/out" ||
    fail "the judge error's row: $(grep '^broken' "$work/out")"
reason=$(grep -A1 '^broken input ' "$work/out" | tail -n 1)
case $reason in
"    "*"ticket count"*) ;;
*) fail "the judge error's reason: '$reason'" ;;
esac
[ "$(cat "$work/err")" = "ticket_judge: case broken input: ${reason#    }" ] ||
    fail "the message on standard error is not the reason: $(cat "$work/err")"
# The message names the case's input as the user knows it, not as a
# descriptor of the judge's own.
if grep -q '/proc/self/fd\|/dev/fd/' "$work/err"; then
    fail "the judge error names a descriptor of the judge's: $(cat "$work/err")"
fi
grep -Eq '^total +30/40  slowest: ' "$work/out" || fail "the total with a judge error: $(tail -n 1 "$work/out")"
rm -r "$cases/broken input"

# A large case (an input of about 100 MB, an output of about 50 MB): the
# output is compared as it is read, never held, so the judge's own peak
# memory (its VmHWM, read until it exits) stays under 32 MiB.
# peak_of CASES: the judge's peak in KiB in `peak`, its exit status in
# `status`, its table in $work/out.
peak_of() {
    "$judge" -m 0 -e ASAN_OPTIONS=detect_leaks=0 -t 300 -o 256 -d "$work/results $(basename "$1")" "$scorer" "$1" \
        >"$work/out" 2>&1 &
    own_peak_kib "$!" >"$work/peak"
    peak=$(cat "$work/peak")
}
mkdir "$work/large" "$work/large/big"
"$generate" 5000000 7 >"$work/large/big/input"
"$scorer" <"$work/large/big/input" >"$work/large/big/solution"
peak_of "$work/large"
if [ "$status" -ne 0 ] || ! grep -Eq '^big +Correct solution +10 ' "$work/out"; then
    fail "the large case: exit $status"
    cat "$work/out"
elif [ "$peak" -ge 32768 ]; then
    fail "the large case: the judge's own peak memory was $peak KiB"
else
    echo "ok   a large case: the judge's own peak memory $peak KiB"
fi
[ "$failures" -eq 0 ]
