/* Leaves a child in a session of its own, sleeping 20 s, and exits with 0
 * at once: a judge that waits for it, or lets it live, is caught. */
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    if (fork() == 0) {
        setsid();
        sleep(20);
        _exit(0);
    }
    return 0;
}
