#!/bin/sh
# Tries to store 4 MiB, in files of 512 KiB (each under the output limit of
# 1 MiB), in each place the sandbox might leave writable; exits with 3 when
# every one of them refuses.
for place in /dev/shm /tmp /work /dev /; do
    stored=0
    for part in 1 2 3 4 5 6 7 8; do
        head -c 524288 /dev/zero >"$place/fill$part" 2>/dev/null &&
            [ "$(wc -c <"$place/fill$part")" -eq 524288 ] || break
        stored=$part
    done
    if [ "$stored" -eq 8 ]; then
        echo "stored 4 MiB in $place" >&2
        exit 0
    fi
done
exit 3
