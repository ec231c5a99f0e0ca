/* The programs of judge_rows.sh, one build per behaviour. In this order,
 * each step only where it is built in:
 *   -DSPIN             burns CPU time without end (and does nothing else)
 *   -DBURN_CPU=S       burns S seconds of CPU time
 *   -DSLEEP=S          sleeps S seconds
 *   -DERRORS="TEXT"    writes TEXT on standard error
 *   -DTOUCH_MIB=N      touches N MiB (exit 3 when refused)
 *   -DCHILDREN=K -DCHILD_MIB=N
 *                      K children touch N MiB each, all held at once (exit 3
 *                      when any child is refused or killed)
 *   -DCHILD_WITHOUT_END
 *                      a child touches memory without end; the parent waits
 *                      for its end, whatever it is, and goes on
 *   -DSEGV             dies of SIGSEGV, touching address 0
 *   -DANSWER="TEXT"    writes TEXT on standard output, then exits with 0
 * RUN_ID, the test's run identifier, makes every build's bytes its own. */
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

// Touches `mib` MiB; 0, or -1 when the memory is refused.
static int touch_mib(size_t mib) {
    volatile char* memory = malloc(mib << 20);
    if (!memory) return -1;
    for (size_t at = 0; at < mib << 20; at += 4096) memory[at] = 1;
    return 0;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
#ifdef SPIN
    for (volatile unsigned long turns = 0;; turns++) {
    }
#endif
#ifdef BURN_CPU
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        if (now.tv_sec + now.tv_nsec / 1e9 >= BURN_CPU) break;
    }
#endif
#ifdef SLEEP
    sleep(SLEEP);
#endif
#ifdef ERRORS
    fputs(ERRORS, stderr);
    fflush(stderr);
#endif
#ifdef TOUCH_MIB
    if (touch_mib(TOUCH_MIB) != 0) return 3;
#endif
#ifdef CHILDREN
    {
        int ready[2];
        if (pipe(ready) != 0) return 4;
        pid_t children[CHILDREN];
        for (int i = 0; i < CHILDREN; i++) {
            children[i] = fork();
            if (children[i] == 0) {
                if (touch_mib(CHILD_MIB) != 0) _exit(3);
                (void)!write(ready[1], "", 1);
                pause();
                _exit(0);
            }
        }
        close(ready[1]);
        // A child that is refused or killed never says it is ready: the
        // wait ends with the first child's end, or after 20 s.
        int held = 0;
        char byte;
        struct pollfd watched = {ready[0], POLLIN, 0};
        for (int waited = 0; held < CHILDREN && waited < 2000; waited++) {
            if (poll(&watched, 1, 10) == 1 && read(ready[0], &byte, 1) == 1) {
                held++;
                continue;
            }
            if (waitpid(-1, NULL, WNOHANG) > 0) break;
        }
        for (int i = 0; i < CHILDREN; i++)
            if (children[i] > 0) kill(children[i], SIGKILL);
        while (wait(NULL) > 0) {
        }
        if (held != CHILDREN) return 3;
    }
#endif
#ifdef CHILD_WITHOUT_END
    {
        const pid_t child = fork();
        if (child < 0) return 4;
        if (child == 0) {
            for (;;)
                if (touch_mib(1) != 0) _exit(3);
        }
        while (waitpid(child, NULL, 0) < 0) {
        }
    }
#endif
#ifdef SEGV
    {
        volatile int* volatile nowhere = NULL;
        *nowhere = 1;
    }
#endif
#ifdef ANSWER
    fputs(ANSWER, stdout);
#endif
    return 0;
}
