# Sourced by the benchmark scripts, from the project's top folder: builds the
# optimised tree, makes a scratch folder, and times commands.
cmake --workflow --preset release >/dev/null
bin=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best_time IN OUT COMMAND...: the best wall time of five runs, in seconds,
# with standard input from IN and standard output to OUT.
best_time() {
    in=$1 out=$2
    shift 2
    best=
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f %e -o "$work/time" "$@" <"$in" >"$out"
        t=$(cat "$work/time")
        best=$(echo "$t ${best:-$t}" | awk '{print ($1 < $2) ? $1 : $2}')
    done
    echo "$best"
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0.001 ? b : 0.001) }'; }
