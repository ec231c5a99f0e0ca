/* Starts a child that would outlive the time limit, then waits past it. */
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    if (fork() == 0) setsid();
    sleep(60);
    return 0;
}
