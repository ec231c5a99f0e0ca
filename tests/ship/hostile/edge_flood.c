/* Floods standard error, then standard output, without end: first 2 MiB
 * of errors (given up 300 ms after the pipe is first found full: a
 * runner may stop reading errors past their cap), then output until it
 * is stopped. */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

static long long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    static char block[1 << 16];
    memset(block, 'e', sizeof block);
    fcntl(2, F_SETFL, fcntl(2, F_GETFL) | O_NONBLOCK);
    long written = 0;
    long long full_since = -1;
    while (written < 2L << 20 && (full_since < 0 || now_ms() - full_since < 300)) {
        const ssize_t got = write(2, block, sizeof block);
        if (got > 0) {
            written += got;
        } else if (errno == EAGAIN) {
            if (full_since < 0) full_since = now_ms();
            const struct timespec pause = {0, 1000000};
            nanosleep(&pause, NULL);
        } else {
            break;
        }
    }
    memset(block, 'o', sizeof block);
    for (;;)
        if (write(1, block, sizeof block) < 0) return 4;
}
