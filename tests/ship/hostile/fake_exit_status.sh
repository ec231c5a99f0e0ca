#!/bin/sh
# Exits at once with the status a time limit (124) or an output limit (153,
# SIGXFSZ) would give, filled in by the test.
exit @STATUS@
