#!/bin/sh
# make_problem_package.sh CASES_DIR TARGET_DIR: lays out the cases of
# CASES_DIR (one folder per case, with `input` and `solution`) as a problem
# package in the Kattis problem format, under TARGET_DIR:
#
#   problem.yaml                     the problem's name and its custom validation
#   data/sample/worked.{in,ans}      the worked example, shown to contestants
#   data/secret/CASE.{in,ans}        every other case
#   output_validators/answer_checker/
#       build                        compiles answer_checker from its sources
#       run                          the output validator (output_validator.sh)
#       judge_with_checker.sh        what `run` sources
#       *.cpp, *.hpp                 answer_checker's own sources
#
# The judge builds the validator with `build` and calls `run` as an output
# validator, so the package holds everything it needs. Made from the cases
# each time, so that it never drifts from them. TARGET_DIR must not exist.
set -eu
[ "$#" -eq 2 ] || { echo "usage: make_problem_package.sh CASES_DIR TARGET_DIR" >&2; exit 2; }
cases=$1 target=$2
here=$(cd "$(dirname "$0")" && pwd)
sample=worked
[ ! -e "$target" ] || { echo "make_problem_package.sh: $target exists already" >&2; exit 2; }
[ -f "$cases/$sample/input" ] || { echo "make_problem_package.sh: no case $sample in $cases" >&2; exit 2; }

mkdir -p "$target/data/sample" "$target/data/secret" "$target/output_validators/answer_checker"
cat >"$target/problem.yaml" <<'YAML'
name: Ticket scoring
validation: custom
YAML
for case_dir in "$cases"/*/; do
    name=$(basename "$case_dir")
    part=secret
    [ "$name" != "$sample" ] || part=sample
    cp "$case_dir/input" "$target/data/$part/$name.in"
    cp "$case_dir/solution" "$target/data/$part/$name.ans"
done

validator="$target/output_validators/answer_checker"
cp "$here/adapters/output_validator.sh" "$validator/run"
cp "$here/adapters/judge_with_checker.sh" "$validator/"
cp "$here/../checker/"*.cpp "$here/../checker/"*.hpp "$validator/"
cat >"$validator/build" <<'BUILD'
#!/bin/sh
# Builds answer_checker beside `run`, which finds it there.
set -e
cd "$(dirname "$0")"
${CXX:-c++} -std=c++20 -O2 -o answer_checker ./*.cpp
BUILD
chmod +x "$validator/run" "$validator/build"
echo "made $target: $(find "$target/data" -name '*.in' | wc -l) cases"
