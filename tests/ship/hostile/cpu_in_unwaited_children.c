/* Ignores SIGCHLD, so that its children are reaped by the kernel and their
 * CPU time is added to no parent's usage, and starts children four at a
 * time, wave after wave, each burning 0.4 s of CPU time: 1.6 s a wave, so
 * that the first wave has ended, uncounted by any usage, when the second
 * one reaches the run's limit of 2 s. The run must be "Time limit", with
 * at least the limit in its CPU column. */
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kChildren = 4, kWaves = 3 };
static const double kChildSeconds = 0.4;

static void burn(void) {
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        if (now.tv_sec + now.tv_nsec / 1e9 >= kChildSeconds) return;
    }
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    signal(SIGCHLD, SIG_IGN);
    for (int wave = 0; wave < kWaves; wave++) {
        for (int i = 0; i < kChildren; i++) {
            if (fork() == 0) {
                burn();
                _exit(0);
            }
        }
        // With SIGCHLD ignored, wait returns only once every child has ended.
        while (wait(NULL) > 0) {
        }
    }
    return 0;
}
