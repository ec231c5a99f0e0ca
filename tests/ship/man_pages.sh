#!/bin/sh
# The manual pages (every *.1 and *.7) render with no groff warning, and
# with none from man as lintian runs it; each page's title names its file,
# its NAME line reads as a whatis entry, and man shows an EXIT STATUS
# section. With TICKET_JUDGE, every option its --help lists is in its page's
# OPTIONS section.
#   man_pages.sh MAN_DIR [TICKET_JUDGE]
set -eu
dir=$1 judge=${2-}
pages=0
for page in "$dir"/*.1 "$dir"/*.7; do
    [ -e "$page" ] || continue
    pages=$((pages + 1))
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    # As lintian checks a page: man's own warnings, UTF-8, 80 columns.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: man: $warnings"; exit 1; }
    # .TH NAME SECTION: the file's name, upper case, and its section.
    file=$(basename "$page")
    name=${file%.*} section=${file##*.}
    title=$(sed -n 's/^\.TH \([^ ]*\) \([^ ]*\) .*/\1 \2/p' "$page")
    [ "$title" = "$(echo "$name" | tr '[:lower:]' '[:upper:]') $section" ] || { echo "$page: .TH is '$title'"; exit 1; }
    whatis=$(lexgrog "$page" 2>&1) || { echo "$page: no whatis entry: $whatis"; exit 1; }
    case $whatis in
    *"\"$name - "* | *"\"$name, "*) ;;
    *) echo "$page: whatis entry is not of $name: $whatis"; exit 1 ;;
    esac
    man -l "$page" 2>/dev/null | grep -q '^EXIT STATUS' || { echo "$page: man shows no EXIT STATUS"; exit 1; }
done
[ "$pages" -ge 4 ] || { echo "only $pages manual pages in $dir"; exit 1; }

[ -n "$judge" ] || exit 0
# The options: each help line that starts with an option, every word of it
# up to the first that is not an option (-h, --help; -t SECONDS).
options=$("$judge" --help | awk '/^  -/ { for (i = 1; i <= NF && $i ~ /^-/; i++) { sub(/,$/, "", $i); print $i } }')
[ -n "$options" ] || { echo "$judge --help lists no option"; exit 1; }
section=$(groff -man -Tascii -P-cbou "$dir/ticket_judge.1" 2>/dev/null | sed -n '/^OPTIONS/,/^[A-Z]/p')
for option in $options; do
    printf '%s\n' "$section" | grep -Eq -- "(^|[ ,])$option([ ,=]|\$)" ||
        { echo "ticket_judge.1: OPTIONS has no $option"; exit 1; }
done
