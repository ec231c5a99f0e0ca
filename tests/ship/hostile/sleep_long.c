/* Sleeps 61 s; the judge must end it when it is itself interrupted. */
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    sleep(61);
    return 0;
}
