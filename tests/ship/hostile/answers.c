/* Writes the answer it was built with (ANSWER, from the case's solution),
 * after: -DBURN_CPU=S, S seconds of CPU time; -DERRORS=N, N bytes on
 * standard error. With -DHANG_ON_MARK it reads its input and sleeps 60 s
 * instead when the input starts with "HANG". With -DFILL_OUTPUT=N it writes
 * N bytes and sleeps 10 s instead of answering. */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "held_together.h"

static const volatile char run_id[] = RUN_ID;

// Writes `count` bytes of `byte` to `fd`; 0, or -1 when a write fails.
static int write_bytes(int fd, char byte, long count) {
    static char block[1 << 16];
    memset(block, byte, sizeof block);
    for (long left = count; left > 0; left -= (long)sizeof block)
        if (write(fd, block, left < (long)sizeof block ? (size_t)left : sizeof block) < 0) return -1;
    return 0;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
#ifdef BURN_CPU
    burn_cpu(BURN_CPU);
#endif
#ifdef ERRORS
    if (write_bytes(2, 'e', ERRORS) != 0) return 4;
#endif
#ifdef HANG_ON_MARK
    char start[4] = {0};
    if (fread(start, 1, 4, stdin) == 4 && memcmp(start, "HANG", 4) == 0) sleep(60);
#endif
#ifdef FILL_OUTPUT
    if (write_bytes(1, 'x', FILL_OUTPUT) != 0) return 4;
    sleep(10);
    return 0;
#endif
    fputs(ANSWER, stdout);
    return 0;
}
