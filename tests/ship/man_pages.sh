#!/bin/sh
# The manual pages render with no groff warning, and man shows them.
#   man_pages.sh MAN_DIR
set -eu
for page in "$1"/*.1; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    man -l "$page" 2>/dev/null | grep -q '^EXIT STATUS' || { echo "$page: man shows no EXIT STATUS"; exit 1; }
done
