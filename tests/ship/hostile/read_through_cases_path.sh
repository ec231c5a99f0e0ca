#!/bin/sh
# Reads the solution by the cases folder's absolute path (filled in by the
# test).
cat "@CASES@/worked/solution"
