/* One of two runs at the same time, which must share nothing that the
 * kernel counts per user. RESOURCE: 1 inotify instances, 2 queued signals,
 * 3 pipe buffer pages, 4 descriptors in flight over AF_UNIX sockets.
 * With -DHOG it takes all it can of RESOURCE, in as many processes as it
 * needs (each within its descriptor limit), holds it for 3 s, and exits
 * with 3 when it was refused more (its own share used up), else with 4.
 * Without, it uses RESOURCE once and writes its answer (ANSWER, the case's
 * solution), or exits with 5 when that one use was refused. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kPipeBytes = 1 << 20, kHoldSeconds = 3, kHogs = 40 };

#if RESOURCE == 4
// Sends `count` copies of descriptor `fd` over `socket` in one message.
static int send_descriptors(int socket, int fd, int count) {
    char byte = 0;
    struct iovec data = {&byte, 1};
    char control[CMSG_SPACE(200 * sizeof(int))];
    memset(control, 0, sizeof control);
    struct msghdr message = {.msg_iov = &data, .msg_iovlen = 1, .msg_control = control,
                             .msg_controllen = CMSG_SPACE(count * sizeof(int))};
    struct cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(count * sizeof(int));
    for (int i = 0; i < count; i++) memcpy(CMSG_DATA(header) + i * sizeof(int), &fd, sizeof(int));
    return sendmsg(socket, &message, MSG_DONTWAIT) > 0 ? 0 : -1;
}
#endif

#if RESOURCE == 2
// Queues SIGRTMIN to itself, blocked so that it stays queued.
static int queue_signal(void) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGRTMIN);
    sigprocmask(SIG_BLOCK, &blocked, NULL);
    return sigqueue(getpid(), SIGRTMIN, (union sigval){0});
}
#endif

#ifndef HOG
// One use of the resource: 0 when it was given, -1 when refused.
static int use_once(void) {
#if RESOURCE == 1
    return inotify_init1(0) >= 0 ? 0 : -1;
#elif RESOURCE == 2
    return queue_signal();
#elif RESOURCE == 3
    int ends[2];
    if (pipe(ends) != 0) return -1;
    return fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes) >= kPipeBytes ? 0 : -1;
#elif RESOURCE == 4
    static int pair[2] = {-1, -1};
    if (pair[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
    return send_descriptors(pair[0], pair[1], 1);
#endif
}
#endif

#ifdef HOG
// Takes the resource until refused; 1 when refused for the per-user count
// (not for this process's own descriptor limit), else 0.
static int take_all(void) {
#if RESOURCE == 2
    while (queue_signal() == 0) {
    }
    return errno == EAGAIN;
#elif RESOURCE == 4
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    int big = 64 << 20;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    while (send_descriptors(pair[0], pair[1], 200) == 0) {
    }
    return errno == ETOOMANYREFS;
#else
    for (;;) {
        int fd = RESOURCE == 1 ? inotify_init1(0) : -1;
#if RESOURCE == 3
        int ends[2];
        if (pipe(ends) == 0) {
            fd = ends[1];
            if (fcntl(fd, F_SETPIPE_SZ, kPipeBytes) < kPipeBytes) return errno == EPERM;
        }
#endif
        if (fd < 0) {
            // EMFILE is both the process's own limit and, for inotify, the
            // per-user count: only the first descriptor tells them apart.
            int spare = dup(0);
            if (spare < 0) return 0;
            close(spare);
            return 1;
        }
    }
#endif
}
#endif

int main(void) {
    if (run_id[0] == '\0') return 9;
#ifdef HOG
    // Hogs one after another until one is refused with room left for its
    // descriptors; each says whether it was, and then holds what it took.
    int said[2];
    if (pipe(said) != 0) return 4;
    int refused = 0;
    for (int i = 0; i < kHogs && !refused; i++) {
        pid_t hog = fork();
        if (hog == 0) {
            char verdict = take_all() ? 'r' : 'n';
            (void)!write(said[1], &verdict, 1);
            sleep(kHoldSeconds);
            _exit(0);
        }
        char verdict = 'n';
        if (hog < 0 || read(said[0], &verdict, 1) != 1) break;
        refused = verdict == 'r';
    }
    sleep(kHoldSeconds);
    while (wait(NULL) > 0) {
    }
    return refused ? 3 : 4;
#else
    if (use_once() != 0) {
        fprintf(stderr, "refused: %s\n", strerror(errno));
        return 5;
    }
    fputs(ANSWER, stdout);
    return 0;
#endif
}
