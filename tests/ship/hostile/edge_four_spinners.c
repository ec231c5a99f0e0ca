/* Burns CPU time in four processes at once, without end: each stays
 * under the CPU limit of a process while together they pass the run's.
 * They start after a pause of 0 to 80 ms, drawn from the clock, so that
 * runs meet the runner's polls of the run's CPU time at every phase. */
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec pause = {0, (now.tv_nsec / 1000 % 80000) * 1000};
    nanosleep(&pause, NULL);
    for (int i = 0; i < 3; i++)
        if (fork() == 0) break;
    for (volatile unsigned long i = 0;; i++) {
    }
}
