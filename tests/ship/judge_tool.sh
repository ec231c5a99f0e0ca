#!/bin/sh
# The judging example as a tool: help, usage errors and every judge error
# that can be found before running (status 2, one message on standard error,
# nothing run), a case the checker cannot judge (its own verdict, status 2,
# the table intact), and a large case judged while the script's own memory
# stays small.
#   judge_tool.sh EXAMPLES_DIR TICKET_SCORER ANSWER_CHECKER GENERATE_INPUT
set -eu
. "$(dirname "$0")/checks.sh"
examples=$1 scorer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2") checker=$(cd "$(dirname "$3")" && pwd)/$(basename "$3") generate=$4
judge="$(cd "$examples" && pwd)/judge.sh"

cases="$work/cases with blanks"
cp -R "$examples/cases" "$cases"
# A program that leaves a mark when it runs, so that a judge error found
# before running can be seen to have run nothing.
printf '#!/bin/sh\n: >"%s/ran"\nexec "%s"\n' "$work" "$scorer" >"$work/marking scorer"
chmod +x "$work/marking scorer"
: >"$work/not executable"
mkdir "$work/empty" "$work/no input" "$work/no input/a" "$work/no solution" "$work/no solution/a"
: >"$work/no input/a/solution"
: >"$work/no solution/a/input"

# row NAME EXPECTED_STATUS STDOUT STDERR ARGUMENT...: judge.sh ARGUMENT...
# must exit with EXPECTED_STATUS; STDOUT and STDERR are what each stream
# must be: "empty", "usage" (holds the usage), "one line" or "any"; when
# nothing may be printed on standard output, nothing may have run either.
row() {
    name=$1 expected=$2 want_out=$3 want_err=$4
    shift 4
    rm -f "$work/ran"
    status=0
    sh "$judge" "$@" >"$work/out" 2>"$work/err" || status=$?
    problem=
    [ "$status" -eq "$expected" ] || problem="exit $status, wanted $expected"
    for stream in out err; do
        want=$want_out
        [ "$stream" = out ] || want=$want_err
        case $want in
        empty) [ ! -s "$work/$stream" ] || problem="$problem; std$stream is not empty" ;;
        usage) grep -q '^usage: judge.sh ' "$work/$stream" || problem="$problem; no usage on std$stream" ;;
        "one line") [ "$(wc -l <"$work/$stream")" -eq 1 ] || problem="$problem; std$stream is not one line" ;;
        esac
    done
    [ "$want_out" != empty ] || [ ! -e "$work/ran" ] || problem="$problem; the program ran"
    if [ -n "$problem" ]; then
        fail "$name: $problem"
        cat "$work/out" "$work/err"
    else
        echo "ok   $name"
    fi
}

program="$work/marking scorer"
row "-h" 0 usage empty -h
row "--help" 0 usage empty --help
row "unknown option" 2 empty usage -x "$program" "$cases"
row "a value missing" 2 empty usage "$program" "$cases" -t
row "not a number" 2 empty usage -t 1s "$program" "$cases"
row "one argument" 2 empty usage "$program"
row "no checker on PATH" 2 empty "one line" -c no_such_checker "$program" "$cases"
row "no such checker" 2 empty "one line" -c "$work/no_such_checker" "$program" "$cases"
row "checker not executable" 2 empty "one line" -c "$work/not executable" "$program" "$cases"
row "no such program" 2 empty "one line" -c "$checker" "$work/no_such_program" "$cases"
row "no cases folder" 2 empty "one line" -c "$checker" "$program" "$work/no_such_cases"
row "empty cases folder" 2 empty "one line" -c "$checker" "$program" "$work/empty"
row "a case without input" 2 empty "one line" -c "$checker" "$program" "$work/no input"
row "a case without solution" 2 empty "one line" -c "$checker" "$program" "$work/no solution"
row "not a system root" 2 empty "one line" -r "$work/empty" -c "$checker" "$program" "$cases"
row "no such runner" 2 empty "one line" --runner "$work/no_such_runner" -c "$checker" "$program" "$cases"

# A case's input or solution that is a link (here to a file the program
# must not see) is refused before anything runs.
printf 'secret\n' >"$work/secret"
for file in input solution; do
    mkdir -p "$work/linked $file/a"
    cp "$cases/worked/input" "$cases/worked/solution" "$work/linked $file/a/"
    ln -sf "$work/secret" "$work/linked $file/a/$file"
    row "a linked $file" 2 empty "one line" -c "$checker" "$program" "$work/linked $file"
done
# So is a cases folder inside a folder that the sandbox shows.
mkdir -p "$work/root/usr/share"
cp -R "$cases" "$work/root/usr/share/cases"
row "cases the sandbox shows" 2 empty "one line" -r "$work/root" -c "$checker" "$program" "$work/root/usr/share/cases"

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

# A program whose name starts with "-", after "--"; a case whose name has a
# line feed, shown escaped in its row.
cp "$program" "$work/-marking"
mkdir "$work/odd" "$work/odd/two
lines"
cp "$cases/worked/input" "$cases/worked/solution" "$work/odd/two
lines/"
(cd "$work" && row "a program named -marking" 0 any empty --no-sandbox -m 0 -c "$checker" -- -marking odd)
grep -Eq '^two\\012lines +Correct solution +10 ' "$work/out" || fail "a line feed in a case name: $(cat "$work/out")"
row "every case correct" 0 any empty --no-sandbox -m 0 -c "$checker" "$program" "$cases"

# The host's own root given as the system root: the same as without -r.
row "-r /" 0 any empty -r / -m 0 -e ASAN_OPTIONS=detect_leaks=0 -c "$checker" "$scorer" "$cases"
grep -Eq '^total +30/30$' "$work/out" || fail "-r /: $(cat "$work/out")"

# A case whose input has no ticket count: the checker cannot judge it, which
# is not a wrong answer. The row keeps its columns; the message goes to
# standard error.
mkdir "$cases/broken input"
printf '1 2 3\n' >"$cases/broken input/input"
: >"$cases/broken input/solution"
row "a judge error" 2 any "one line" --no-sandbox -m 0 -c "$checker" "$program" "$cases"
grep -Eq '^broken input +Judge error +0 +[0-9]+ ms +[0-9]+ ms +[0-9.]+ MiB$' "$work/out" ||
    fail "the judge error's row: $(grep '^broken' "$work/out")"
grep -q 'Cannot read ticket count' "$work/err" || fail "the checker's message is not on standard error"
grep -Eq '^total +30/40$' "$work/out" || fail "the total with a judge error: $(tail -n 1 "$work/out")"
rm -r "$cases/broken input"

# A large case: the report stays in a file, so the script's own peak memory
# (its VmHWM, read until it exits) stays small.
mkdir "$work/large" "$work/large/big"
"$generate" 5000000 7 >"$work/large/big/input"
"$scorer" <"$work/large/big/input" >"$work/large/big/solution"
sh "$judge" -m 0 -e ASAN_OPTIONS=detect_leaks=0 -t 300 -o 256 -c "$checker" "$scorer" "$work/large" >"$work/out" 2>&1 &
own_peak_kib "$!" >"$work/peak"
peak=$(cat "$work/peak")
if [ "$status" -ne 0 ] || ! grep -Eq '^big +Correct solution +10 ' "$work/out"; then
    fail "the large case: exit $status"
    cat "$work/out"
elif [ "$peak" -ge 16384 ]; then
    fail "the large case: the script's own peak memory was $peak KiB"
else
    echo "ok   a large case: the script's own peak memory $peak KiB"
fi
[ "$failures" -eq 0 ]
