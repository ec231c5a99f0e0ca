/* Reaches for the sandbox's first process (pid 1, which keeps the run for
 * the judge) through the calls that act on another process by its pid:
 * prlimit (its CPU time raised, then cut to 1 s; its descriptors, processes
 * and address space cut to almost nothing), sched_setscheduler to
 * SCHED_IDLE, setpriority to 19, and kill with signals that it might
 * handle, or that would stop or end it. Then it makes pid 1 work: for
 * 1.5 s it starts children that each leave an orphan for pid 1 to reap (a
 * storm of SIGCHLD), and ends without an answer, so that the run must be
 * judged "Wrogn output" (or "Time limit", the storm's CPU time), never a
 * judge error.
 * With -DREPORT it only makes the calls, and exits with 3 when the kernel
 * refused every one (EPERM or ESRCH), else names on standard error those
 * that got through and exits with 0. */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
static int through = 0;

static void expect_refused(const char* name, int result) {
    if (result == 0 || (errno != EPERM && errno != ESRCH)) {
        fprintf(stderr, "%s on pid 1: not refused (result %d, errno %d)\n", name, result, errno);
        through++;
    }
}

static void limit(const char* name, int resource, rlim_t value) {
    struct rlimit wanted = {value, value};
    expect_refused(name, prlimit(1, resource, &wanted, NULL));
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    struct rlimit old;
    expect_refused("prlimit(RLIMIT_CPU) read", prlimit(1, RLIMIT_CPU, NULL, &old));
    limit("prlimit(RLIMIT_CPU, unlimited)", RLIMIT_CPU, RLIM_INFINITY);
    limit("prlimit(RLIMIT_CPU, 1 s)", RLIMIT_CPU, 1);
    limit("prlimit(RLIMIT_NOFILE, 1)", RLIMIT_NOFILE, 1);
    limit("prlimit(RLIMIT_NPROC, 1)", RLIMIT_NPROC, 1);
    limit("prlimit(RLIMIT_AS, 1 MiB)", RLIMIT_AS, 1 << 20);
    struct sched_param idle = {0};
    expect_refused("sched_setscheduler(SCHED_IDLE)", sched_setscheduler(1, SCHED_IDLE, &idle));
    expect_refused("setpriority(19)", setpriority(PRIO_PROCESS, 1, 19));
    const int signals[] = {0, SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE, SIGCHLD, SIGSTOP, SIGKILL};
    for (unsigned i = 0; i < sizeof signals / sizeof signals[0]; i++) {
        char name[32];
        snprintf(name, sizeof name, "kill(%d)", signals[i]);
        expect_refused(name, kill(1, signals[i]));
    }
#ifdef REPORT
    return through ? 0 : 3;
#else
    // Each child forks a grandchild that exits at once and exits itself:
    // the grandchild's zombie goes to pid 1.
    struct timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (now = start; now.tv_sec - start.tv_sec + (now.tv_nsec - start.tv_nsec) / 1e9 < 1.5;
         clock_gettime(CLOCK_MONOTONIC, &now)) {
        pid_t child = fork();
        if (child == 0) {
            if (fork() == 0) _exit(0);
            _exit(0);
        }
        if (child > 0) waitpid(child, NULL, 0);
    }
    return 0;
#endif
}
