#!/bin/sh
# Runs one fuzz target for a bounded time with a fixed seed, its corpus
# seeded from the fixture directories under ROOT.
#   run_fuzzer.sh FUZZER SECONDS ROOT stdin   seeds are ROOT/*/stdin
#   run_fuzzer.sh FUZZER SECONDS ROOT pairs   seeds are a count byte, a chunk
#                                             size byte, then
#                                             ROOT/*/output, the separator
#                                             and ROOT/*/solution
# Any crash, leak, sanitizer report, time-out or model mismatch fails it.
set -eu
fuzzer=$1 seconds=$2 root=$3 kind=$4
corpus=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$corpus" "$log"' EXIT
for dir in "$root"/*/; do
    name=$(basename "$dir")
    case $kind in
    stdin) [ -f "$dir/stdin" ] && cp "$dir/stdin" "$corpus/$name" ;;
    pairs) [ -f "$dir/output" ] && [ -f "$dir/solution" ] &&
        { printf '\007\003'; cat "$dir/output"; printf '\n--solution--\n'; cat "$dir/solution"; } >"$corpus/$name" ;;
    esac
done
# The fuzzer's progress goes to a log, shown in full only when it fails.
status=0
"$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 200 "$log"
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$log"
