#!/bin/sh
# Runs a reference scorer installed on the judging host (the test installs
# one, its path filled in) on the program's own input.
exec "@SCORER@"
