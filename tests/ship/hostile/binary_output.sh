#!/bin/sh
# Writes exactly the output limit of 1 MiB of random bytes (no output limit
# yet), NUL bytes and bytes that are no UTF-8 among them, in lines of any
# length, for the comparison to take as the wrong output it is.
head -c 1048576 /dev/urandom
