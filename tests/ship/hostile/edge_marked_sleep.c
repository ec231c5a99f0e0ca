/* Writes "started" on standard output, then sleeps 60 s. */
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    if (write(1, "started\n", 8) != 8) return 4;
    sleep(60);
    return 0;
}
