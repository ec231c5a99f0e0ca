/* Forks without end; every process goes on forking. */
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    for (int i = 0; i < 100000; i++) {
        fork();
        usleep(1000);
    }
    sleep(60);
    return 0;
}
