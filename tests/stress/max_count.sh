#!/bin/bash
# A ticket count of 2147483647 and no tickets: the scorer still ends, under a
# 64 MiB address-space limit, after exactly that many lines, the last one
# being the count itself (the index never wraps).
#   max_count.sh TICKET_SCORER LINE_TAIL_CHECK
set -euo pipefail
scorer=$1 tail_check=$2
printf '1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n2147483647\n' |
    (ulimit -v 65536 && exec "$scorer") |
    "$tail_check" 2147483647 2147483647
