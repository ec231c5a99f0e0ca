/* The programs of judge_rows.sh, one build per behaviour. In this order,
 * each step only where it is built in:
 *   -DSPIN             burns CPU time without end, in a session of its own
 *                      (and does nothing else)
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

#include "../hostile/held_together.h"

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
#ifdef SPIN
    // A session of its own: where the scheduler groups processes by
    // session, the test's session spread over every CPU would get only a
    // sliver of this one, and the run beside it nearly all of it.
    (void)setsid();
    for (volatile unsigned long turns = 0;; turns++) {
    }
#endif
#ifdef BURN_CPU
    burn_cpu(BURN_CPU);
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
    if (hold_in_children(CHILDREN, CHILD_MIB) != 0) return 3;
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
