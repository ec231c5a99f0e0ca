/* Raises SIGXCPU at once, the signal the kernel sends at the CPU time
 * limit, having used next to no CPU time: the run must be "Run error
 * (signal XCPU)", a death by that signal, not "Time limit". */
#include <signal.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    signal(SIGXCPU, SIG_DFL);
    raise(SIGXCPU);
    return 0;
}
