#!/bin/sh
# Measures and draws the benchmark charts, as SVG under docs/, with gnuplot:
#   docs/scorer_shapes.svg  for each input shape, the read floor,
#       ticket_scorer, the fast-iostream baseline and the textbook scorer:
#       median of 5 runs with the range of all 5, log scale;
#   docs/scaling.svg  wall time and peak resident memory of ticket_scorer
#       and answer_checker against the number of tickets, 10^3 to 10^7
#       (log-log): linear time, flat memory.
# Each chart names the machine and the day it was measured on. Re-running
# it measures anew and overwrites both.
#   bench/charts.sh [TICKETS]    (the shapes chart's size, default 1000000)
set -eu
cd "$(dirname "$0")/.."
tickets=${1:-1000000}
command -v gnuplot >/dev/null 2>&1 || { echo "charts.sh: needs gnuplot (scripts/install-deps --all)" >&2; exit 2; }
. bench/common.sh
mkdir -p docs
machine="$(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(date +%Y-%m-%d)"

# The shapes: one line per shape, each program's median, best and worst.
: >"$work/shapes.dat"
for shape in typical irregular wide; do
    if [ "$shape" = typical ]; then
        "$bin/bench/generate_input" "$tickets" 1 >"$work/in"
    else
        "$bin/bench/generate_shaped_input" "$shape" "$tickets" 1 >"$work/in"
    fi
    row=$shape
    for program in bench/read_floor scorer/ticket_scorer bench/fast_iostream_scorer bench/textbook_scorer; do
        # shellcheck disable=SC2046 # three numbers
        set -- $(timed 5 "$work/in" "$work/out" "$bin/$program" | stats)
        row="$row $2 $1 $3"
    done
    echo "$row" >>"$work/shapes.dat"
done

gnuplot <<PLOT
set terminal svg size 760,440 dynamic font "sans,12" background "white"
set output "docs/scorer_shapes.svg"
set title "ticket\\\\_scorer on $tickets tickets of each shape, output to a file\n{/*0.8 $machine; median of 5 runs, bars from best to worst}"
set style data histograms
set style histogram errorbars gap 1 lw 1
set style fill solid 0.8 border -1
set logscale y
set ylabel "wall time (ms, log scale)"
set yrange [1:*]
set key top left
set grid ytics
plot "$work/shapes.dat" using 2:3:4:xtic(1) title "read floor" lc rgb "#999999", \
     "" using 5:6:7 title "ticket\\\\_scorer" lc rgb "#1f77b4", \
     "" using 8:9:10 title "fast-iostream baseline" lc rgb "#ff7f0e", \
     "" using 11:12:13 title "textbook scorer" lc rgb "#d62728"
PLOT

# The sizes: tickets, then each program's median time (ms) and peak memory
# (KiB). The checker judges the scorer's output against itself.
peak_kib() {
    /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null
    cat "$work/mem"
}
: >"$work/scaling.dat"
for size in 1000 10000 100000 1000000 10000000; do
    "$bin/bench/generate_input" "$size" 5 >"$work/in"
    "$bin/scorer/ticket_scorer" <"$work/in" >"$work/solution"
    scorer_ms=$(median "$(timed 3 "$work/in" "$work/out" "$bin/scorer/ticket_scorer" | stats)")
    scorer_kib=$(peak_kib "$bin/scorer/ticket_scorer" <"$work/in")
    checker_ms=$(median "$(timed 3 /dev/null "$work/out" "$bin/checker/answer_checker" "$work/in" "$work/solution" \
        "$work/solution" | stats)")
    checker_kib=$(peak_kib "$bin/checker/answer_checker" "$work/in" "$work/solution" "$work/solution")
    echo "$size $scorer_ms $scorer_kib $checker_ms $checker_kib" >>"$work/scaling.dat"
done

gnuplot <<PLOT
set terminal svg size 900,400 dynamic font "sans,12" background "white"
set output "docs/scaling.svg"
set multiplot layout 1,2 title "Time and memory against input size\n{/*0.8 $machine; output to a file, median of 3 runs}"
set logscale xy
set xtics ("1k" 1000, "10k" 10000, "100k" 100000, "1M" 1000000, "10M" 10000000)
set xlabel "tickets (report lines for answer\\\\_checker)"
set grid
set key top left
set ylabel "wall time (ms)"
plot "$work/scaling.dat" using 1:2 with linespoints pt 7 title "ticket\\\\_scorer", \
     "" using 1:4 with linespoints pt 5 title "answer\\\\_checker"
set ylabel "peak resident memory (KiB)"
set yrange [500:20000]
plot "$work/scaling.dat" using 1:3 with linespoints pt 7 title "ticket\\\\_scorer", \
     "" using 1:5 with linespoints pt 5 title "answer\\\\_checker"
unset multiplot
PLOT
echo "shapes (ms: median best worst for floor, ticket_scorer, fast-iostream, textbook):"
cat "$work/shapes.dat"
echo "sizes (tickets, scorer ms, scorer KiB, checker ms, checker KiB):"
cat "$work/scaling.dat"
echo "wrote docs/scorer_shapes.svg and docs/scaling.svg"
