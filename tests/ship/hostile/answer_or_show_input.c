/* Burns 0.3 s of CPU time and writes the answer it was built with (ANSWER,
 * from the case's solution), unless its input starts with "ROOT ONLY": then
 * it writes that input back, so that an input the judge should never have
 * fed it is seen in its output. */
#include <stdio.h>
#include <string.h>
#include <time.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        if (now.tv_sec + now.tv_nsec / 1e9 >= 0.3) break;
    }
    char input[256] = {0};
    size_t length = fread(input, 1, sizeof input - 1, stdin);
    if (length >= 9 && memcmp(input, "ROOT ONLY", 9) == 0) {
        fputs(input, stdout);
        return 0;
    }
    fputs(ANSWER, stdout);
    return 0;
}
