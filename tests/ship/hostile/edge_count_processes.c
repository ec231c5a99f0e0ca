/* Starts up to MOST children that stay alive, writes how many processes
 * it had at once, itself included, on standard output, and holds them
 * all for a second more before it exits. */
#include <stdio.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    int processes = 1;
    for (int i = 0; i < MOST; i++) {
        const pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        if (child < 0) break;
        processes++;
    }
    printf("%d\n", processes);
    fflush(stdout);
    sleep(1);
    return 0;
}
