/* Touches CHILDREN x EACH_MIB MiB at once, in CHILDREN children that each
 * touch EACH_MIB MiB. Exits with 0 when all of it was held at the same
 * time, with 3 when any child was refused or killed. */
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    int ready[2];
    if (pipe(ready) != 0) return 4;
    pid_t children[CHILDREN];
    for (int i = 0; i < CHILDREN; i++) {
        children[i] = fork();
        if (children[i] == 0) {
            const size_t bytes = (size_t)EACH_MIB << 20;
            volatile char* memory = malloc(bytes);
            if (!memory) _exit(3);
            for (size_t at = 0; at < bytes; at += 4096) memory[at] = 1;
            (void)!write(ready[1], "", 1);
            pause();
            _exit(0);
        }
    }
    close(ready[1]);
    /* A child that is killed or refused never says it is ready: its end
     * ends the wait, which is bounded all the same. */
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
    return held == CHILDREN ? 0 : 3;
}
