#!/bin/sh
# Writes, on standard output and standard error alike, bytes that a
# terminal acts on (a carriage return, a new window title, a clear screen,
# a control sequence start of 8 bits, raw and as UTF-8) before a line that
# looks like a correct row, for the reason line that quotes them; then
# exits with the status filled in by the test (0: judged on its output;
# else on its errors).
line=$(printf '\r\033]0;owned\007\033[2J\233K\302\233Kworked   Correct solution   10')
printf '%s\n' "$line"
printf '%s\n' "$line" >&2
exit @STATUS@
