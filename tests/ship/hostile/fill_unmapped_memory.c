/* Fills the run's memory group with pages that no process maps, so that no
 * process looks big to the kernel's out-of-memory killer while the group is
 * full: AF_UNIX socket pairs written into and never read, pipes enlarged to
 * 1 MiB and filled, a memfd file, and files in each scratch folder (/tmp,
 * /dev/shm, /work), all held. Its own resident memory stays small. Run
 * under a whole-run memory limit below their total, the program is what
 * must pay: killed (SIGKILL), or refused; it exits with 3 once it has tried
 * every place (a refused write taken as a full place). Any other ending (one
 * of the sandbox's own processes killed instead: a judge error) is wrong. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kSocketPairs = 8, kPipes = 12, kPipeBytes = 1 << 20, kFileBytes = 8 << 20, kFilesPerFolder = 5 };
static char block[1 << 16];

// Writes into fd until a write is refused or `bytes` are written.
static void fill(int fd, long bytes) {
    for (long written = 0; written < bytes;) {
        ssize_t got = write(fd, block, sizeof block);
        if (got <= 0) return;
        written += got;
    }
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    // The output limit is also the largest file: no file reaches it, and a
    // write beyond it is refused rather than a signal.
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    memset(block, 7, sizeof block);
    for (int i = 0; i < kSocketPairs; i++) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) break;
        int big = 64 << 20;
        setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        fcntl(pair[0], F_SETFL, O_NONBLOCK);
        fill(pair[0], 64 << 20);
    }
    for (int i = 0; i < kPipes; i++) {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK) != 0) break;
        fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);
        fill(ends[1], kPipeBytes);
    }
    for (int i = 0; i < 3; i++) {
        int file = memfd_create("fill", 0);
        if (file < 0) break;
        fill(file, kFileBytes);
    }
    const char* folders[] = {"/tmp", "/dev/shm", "/work"};
    for (int f = 0; f < 3; f++) {
        for (int i = 0; i < kFilesPerFolder; i++) {
            char path[64];
            snprintf(path, sizeof path, "%s/fill_%d", folders[f], i);
            int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (file < 0) break;
            fill(file, kFileBytes);
            close(file);
        }
    }
    return 3;
}
