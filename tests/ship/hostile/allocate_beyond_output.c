/* Asks for 64 MiB of disk behind its standard output without growing the
 * file (FALLOC_FL_KEEP_SIZE), which a file-size limit does not see. Exits
 * with 3 when that is refused, else with 0. */
#define _GNU_SOURCE
#include <fcntl.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    return fallocate(1, FALLOC_FL_KEEP_SIZE, 0, 64L << 20) == 0 ? 0 : 3;
}
