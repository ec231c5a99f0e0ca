/* Writes the answer it was built with (ANSWER) and exits at once, leaving
 * behind a sleeper of 100 s in a session of its own, an orphan that holds
 * standard output open. */
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    fputs(ANSWER, stdout);
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            setsid();
            sleep(100);
        }
        _exit(0);
    }
    waitpid(child, NULL, 0);
    return 0;
}
