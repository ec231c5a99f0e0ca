#!/bin/sh
# make_problem_package.sh CASES_DIR TARGET_DIR: lays out the cases of
# CASES_DIR (one folder per case, with `input` and `solution`) as a problem
# package in the Kattis problem format, under TARGET_DIR, whose name is the
# problem's short name (lower-case letters and digits only):
#
#   problem.yaml                     name, license, uuid, custom validation
#   problem_statement/problem.en.tex the statement (the worked example is its sample)
#   data/sample/worked.{in,ans}      the worked example, shown to contestants
#   data/secret/CASE.{in,ans}        every other case
#   input_validators/ticket_input/   the input format validator's source
#   output_validators/answer_checker/
#       build                        compiles `run` from the sources beside it
#       *.cpp, *.hpp                 answer_checker's comparison and the validator
#   submissions/accepted/ticket_scorer/   the scorer's sources, one program
#   submissions/wrong_answer/wrong_draw_three.cpp
#
# The judge builds the output validator with `build` and calls `run` as
# one, so the package holds everything it needs. Made from the cases each
# time, so that it never drifts from them. TARGET_DIR must not exist.
set -eu
fail() {
    echo "make_problem_package.sh: $1" >&2
    exit 2
}
[ "$#" -eq 2 ] || { echo "usage: make_problem_package.sh CASES_DIR TARGET_DIR" >&2; exit 2; }
cases=$1 target=${2%/}
here=$(cd "$(dirname "$0")" && pwd)
sample=worked
short_name=${target##*/}
case $short_name in
'' | *[!a-z0-9]*) fail "the package's folder name is its short name, lower-case letters and digits only: $short_name" ;;
esac
[ ! -e "$target" ] && [ ! -L "$target" ] || fail "$target exists already"
[ -f "$cases/$sample/input" ] || fail "no case $sample in $cases"

mkdir -p -- "$target/data/sample" "$target/data/secret" "$target/problem_statement" \
    "$target/input_validators/ticket_input" "$target/output_validators/answer_checker" \
    "$target/submissions/accepted/ticket_scorer" "$target/submissions/wrong_answer"
# One problem, one identity: the uuid stays the same each time it is made.
cat >"$target/problem.yaml" <<'YAML'
name: Ticket scoring
license: mit
rights_owner: ticket_judging maintainers
uuid: 5d0c0f2e-8b7a-4f3e-9c61-2a4b8e1d7f90
validation: custom
YAML
cp -- "$here/problem.en.tex" "$target/problem_statement/problem.en.tex"
for case_dir in "$cases"/*/; do
    name=${case_dir%/}
    name=${name##*/}
    part=secret
    [ "$name" != "$sample" ] || part=sample
    cp -- "$case_dir/input" "$target/data/$part/$name.in"
    cp -- "$case_dir/solution" "$target/data/$part/$name.ans"
done
cp -- "$here/input_validator.cpp" "$target/input_validators/ticket_input/"

validator="$target/output_validators/answer_checker"
cp -- "$here/../checker/"*.hpp "$here/../checker/file_io.cpp" "$validator/"
cp -- "$here/../adapters/judgement.hpp" "$here/../adapters/judgement.cpp" "$here/../adapters/output_validator.cpp" \
    "$here/../adapters/utf8_start.hpp" "$validator/"
cat >"$validator/build" <<'BUILD'
#!/bin/sh
# Builds the output validator as `run`, from the sources beside this.
set -e
cd "$(dirname "$0")"
${CXX:-c++} -std=c++20 -O2 -o run ./*.cpp
BUILD
chmod +x "$validator/build"

cp -- "$here/../scorer/"*.cpp "$here/../scorer/"*.hpp "$target/submissions/accepted/ticket_scorer/"
cp -- "$here/wrong_draw_three.cpp" "$target/submissions/wrong_answer/"
echo "made $target: $(find "$target/data" -name '*.in' | wc -l) cases"
