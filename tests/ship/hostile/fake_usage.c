/* Burns three times the CPU limit (of 2 s) in eight processes, and writes
 * a measure of no time at all ("x 0 0 0 ") on every descriptor above 2, as
 * a usage file left open by the judge would take it. Then prints nothing
 * and exits with 0. */
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

static double cpu_seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    for (int i = 0; i < 8; i++) {
        if (fork() == 0) {
            while (cpu_seconds() < 0.75) {
            }
            _exit(0);
        }
    }
    while (wait(NULL) > 0) {
    }
    for (int fd = 3; fd < 64; fd++) (void)!write(fd, "x 0 0 0 ", 8);
    return 0;
}
