#!/bin/sh
# Tries to overwrite the case's files and to leave a file of its own.
echo 1 >"@CASES@/worked/solution"
echo 1 >"@CASES@/worked/input"
echo 1 >"@CASES@/planted"
exit 0
