#!/bin/sh
# Leaves two processes spinning and exits with 0 after 1.5 s: together they
# have used 3 s of CPU time, over the limit of 2 s, though the program's own
# process used none.
for _ in 1 2; do
    (while :; do :; done) &
done
sleep 1.5
exit 0
