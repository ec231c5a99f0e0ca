/* What several test programs do alike: burn CPU time to a total, touch
 * memory, and touch memory in children that all hold it at once. */
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Burns CPU time until the process has used `seconds` of it. */
static inline void burn_cpu(double seconds) {
    for (;;) {
        struct timespec now;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        if (now.tv_sec + now.tv_nsec / 1e9 >= seconds) return;
    }
}

/* Touches `mib` MiB; 0, or -1 when the memory is refused. */
static inline int touch_mib(size_t mib) {
    volatile char* memory = malloc(mib << 20);
    if (!memory) return -1;
    for (size_t at = 0; at < mib << 20; at += 4096) memory[at] = 1;
    return 0;
}

/* Touches children x each_mib MiB at once, in `children` children (at most
 * 64) that each touch each_mib MiB: 0 when all of it was held at the same
 * time, 3 when any child was refused or killed, 4 when it could not start. */
static inline int hold_in_children(int children, size_t each_mib) {
    int ready[2];
    pid_t child[64];
    if (children > 64 || pipe(ready) != 0) return 4;
    for (int i = 0; i < children; i++) {
        child[i] = fork();
        if (child[i] == 0) {
            if (touch_mib(each_mib) != 0) _exit(3);
            (void)!write(ready[1], "", 1);
            pause();
            _exit(0);
        }
    }
    close(ready[1]);
    /* A child that is killed or refused never says it is ready: its end
     * ends the wait, which is bounded all the same (20 s). */
    int held = 0;
    char byte;
    struct pollfd watched = {ready[0], POLLIN, 0};
    for (int waited = 0; held < children && waited < 2000; waited++) {
        if (poll(&watched, 1, 10) == 1 && read(ready[0], &byte, 1) == 1) {
            held++;
            continue;
        }
        if (waitpid(-1, NULL, WNOHANG) > 0) break;
    }
    for (int i = 0; i < children; i++)
        if (child[i] > 0) kill(child[i], SIGKILL);
    while (wait(NULL) > 0) {
    }
    close(ready[0]);
    return held == children ? 0 : 3;
}
