/* Enlarges its standard output's pipe to 1 MiB and writes "started" on
 * it; 300 ms later writes 60000 bytes on standard error and the rest of
 * 1 MiB on standard output, each in one write, and exits at once: what
 * it wrote is all in the pipes, unread by a runner held up meanwhile,
 * when it ends. Exits with 4 when the pipe cannot be enlarged or a write
 * is short. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kOutput = 1 << 20, kErrors = 60000 };

int main(void) {
    if (run_id[0] == '\0') return 9;
    static const char mark[] = "started\n";
    static char answer[kOutput - (sizeof mark - 1)], errors[kErrors];
    memset(answer, 'a', sizeof answer);
    memset(errors, 'e', sizeof errors);
    if (fcntl(1, F_SETPIPE_SZ, kOutput) < kOutput) return 4;
    if (write(1, mark, sizeof mark - 1) != (ssize_t)(sizeof mark - 1)) return 4;
    const struct timespec pause = {0, 300000000};
    nanosleep(&pause, NULL);
    if (write(2, errors, sizeof errors) != (ssize_t)sizeof errors) return 4;
    if (write(1, answer, sizeof answer) != (ssize_t)sizeof answer) return 4;
    _exit(0);
}
