#!/bin/sh
# The scorer on one emulated processor (qemu-x86_64 -cpu MODEL): the path it
# chooses must be EXPECTED; its unit tests of the paths must pass; every
# scorer fixture must give its expected bytes; and on inputs of the three
# benchmark shapes it must write byte for byte what the textbook scorer
# writes natively.
#   cpu_model.sh BUILD_DIR SOURCE_DIR MODEL EXPECTED_PATH
# Exits with 77 (skipped) where there is no qemu-x86_64 or no x86-64 build.
set -eu
build=$1 source=$2 model=$3 expected=$4
skip() {
    echo "skipped: $1"
    exit 77
}
command -v qemu-x86_64 >/dev/null 2>&1 || skip "qemu-x86_64 is not installed (Debian package qemu-user)"
probe="$build/tests/scan_path_probe"
"$probe" >/dev/null 2>&1 || skip "this build does not run here"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs PROGRAM ARGUMENT... on the model; QEMU's notes on features it cannot
# emulate are dropped from standard error, which must hold nothing else.
emulated() {
    status=0
    qemu-x86_64 -cpu "$model" "$@" 2>"$work/stderr" || status=$?
    grep -v '^qemu-x86_64: warning: TCG doesn.t support requested feature' "$work/stderr" >&2 || true
    return "$status"
}

failures=0
fail() {
    echo "FAIL $model: $*"
    failures=$((failures + 1))
}

chosen=$(emulated "$probe")
echo "$model -> $chosen"
case $chosen in
"$expected ("*) ;;
*) fail "chose '$chosen', expected '$expected'" ;;
esac

# The unit tests that run each path (those the model cannot run say
# skipped) and the choice from feature bits.
filter='Processors/*:Scorer/OnEveryPath.TokensAtEveryOffsetAroundAChunkEnd/*'
filter="$filter:Scorer/OnEveryPath.ValuesAtTheEdgesOfTheSmallTable/*:Scorer/OnEveryPath.AFailedReadMatchesNothing/*"
filter="$filter:Scorer/OnEveryPath.RandomSmallValuesMatchTheModel/*:Scorer/OnEveryPath.InputAndOutputLargerThanTheirBlocks/*"
if emulated "$build/tests/scorer_unit_tests" --gtest_filter="$filter" --gtest_brief=1 >"$work/unit" 2>&1; then
    echo "$model: unit tests: $(grep -E '^\[  (PASSED|SKIPPED) ' "$work/unit" | tr '\n' ' ')"
else
    cat "$work/unit"
    fail "unit tests"
fi

scorer="$build/scorer/ticket_scorer"
for case_dir in "$source"/tests/scorer/*/; do
    name=$(basename "$case_dir")
    input=/dev/null
    [ ! -f "$case_dir/stdin" ] || input="$case_dir/stdin"
    # shellcheck disable=SC2046 # the fixture's arguments, one a line, hold no blanks
    if ! emulated "$scorer" $( [ ! -f "$case_dir/args" ] || cat "$case_dir/args") <"$input" >"$work/actual" ||
        ! cmp -s "$work/actual" "$case_dir/expected"; then
        fail "fixture $name"
    fi
done

for shape in typical irregular wide; do
    if [ "$shape" = typical ]; then
        "$build/bench/generate_input" 20000 11 >"$work/input"
    else
        "$build/bench/generate_shaped_input" "$shape" 20000 11 >"$work/input"
    fi
    "$build/bench/textbook_scorer" <"$work/input" >"$work/reference"
    emulated "$scorer" <"$work/input" >"$work/actual" || fail "$shape input: exit status $?"
    cmp -s "$work/actual" "$work/reference" || fail "$shape input: output differs from the textbook scorer's"
done
[ "$failures" -eq 0 ] && echo "$model: same bytes as the textbook scorer on every fixture and shape"
[ "$failures" -eq 0 ]
