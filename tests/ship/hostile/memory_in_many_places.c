/* Holds 120 MiB under a whole-run limit of 64 MiB, though no process holds
 * more than 24 MiB: four children with 24 MiB each, and a memfd file of
 * 24 MiB. Exits with 0 when all of it was held, with 3 when any part was
 * refused or killed (or is killed itself). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kPart = 24 << 20, kChildren = 4 };

int main(void) {
    if (run_id[0] == '\0') return 9;
    int ready[2];
    if (pipe(ready) != 0) return 4;
    pid_t children[kChildren];
    for (int i = 0; i < kChildren; i++) {
        children[i] = fork();
        if (children[i] == 0) {
            char* part = malloc(kPart);
            if (!part) _exit(3);
            memset(part, 1, kPart);
            (void)!write(ready[1], "", 1);
            pause();
            _exit(0);
        }
    }
    close(ready[1]);
    int file = memfd_create("hold", 0);
    static char block[1 << 20];
    memset(block, 2, sizeof block);
    for (int i = 0; file >= 0 && i < kPart / (int)sizeof block; i++)
        if (write(file, block, sizeof block) != (ssize_t)sizeof block) return 3;
    // Each child says when it holds its part; one that is killed first
    // never does, so the wait is bounded.
    fcntl(ready[0], F_SETFL, O_NONBLOCK);
    char byte;
    int held = 0;
    for (int waited = 0; held < kChildren && waited < 1000; waited++) {
        if (read(ready[0], &byte, 1) == 1) {
            held++;
            continue;
        }
        if (waitpid(-1, NULL, WNOHANG) > 0) break;
        usleep(1000);
    }
    for (int i = 0; i < kChildren; i++) kill(children[i], SIGKILL);
    while (wait(NULL) > 0) {
    }
    return held == kChildren && file >= 0 ? 0 : 3;
}
