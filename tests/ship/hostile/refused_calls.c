/* Makes each system call that the sandbox's filter refuses, with harmless
 * arguments, and checks that it fails with EPERM (where the kernel would
 * otherwise have done it, or failed otherwise): among them sync and syncfs,
 * called again and again for 1.5 s (the host's disks are not the program's
 * to flush), socket for the Internet families (only loopback exists in the
 * sandbox, and it is not the program's either) and prlimit on another
 * process (the sandbox's first one), the asynchronous I/O calls (their
 * count is the host's), and that no pseudo-terminal multiplexer opens;
 * also that personality may still be
 * queried, that socket still makes AF_UNIX sockets and that prlimit still
 * reads the program's own limits; that it holds no capability and cannot
 * mount. Exits with 3 when everything is as it should be, else names what
 * was not on standard error and exits with 0. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/uio.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
static int wrong = 0;
static const double kSyncSeconds = 1.5;

static void refused(const char* name, long result) {
    if (result != -1 || errno != EPERM) {
        fprintf(stderr, "%s: not refused (result %ld, errno %d)\n", name, result, errno);
        wrong++;
    }
}

static double seconds_now(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Opening path fails (it is not there, or not the program's to open).
static void refused_open(const char* path) {
    const int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        fprintf(stderr, "%s: opened\n", path);
        wrong++;
        close(fd);
    }
}

// sync, and syncfs on the host's /usr, in a loop, each refused; the first
// that is not ends it.
static void sync_in_loop(void) {
    const int before = wrong, usr = open("/usr", O_RDONLY | O_DIRECTORY);
    for (const double end = seconds_now() + kSyncSeconds; seconds_now() < end && wrong == before; usleep(1000)) {
        refused("sync", syscall(SYS_sync));
        refused("syncfs", syscall(SYS_syncfs, usr));
    }
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    char byte = 0;
    struct iovec mine = {&byte, 1}, theirs = {&byte, 1};
    refused("ptrace", ptrace(PTRACE_TRACEME, 0, 0, 0));
    refused("process_vm_readv", syscall(SYS_process_vm_readv, getpid(), &mine, 1, &theirs, 1, 0));
    refused("process_vm_writev", syscall(SYS_process_vm_writev, getpid(), &mine, 1, &theirs, 1, 0));
    refused("process_madvise", syscall(SYS_process_madvise, -1, &mine, 1, 0, 0));
    refused("pidfd_getfd", syscall(SYS_pidfd_getfd, -1, 0, 0));
    refused("kcmp", syscall(SYS_kcmp, getpid(), getpid(), 0, 0, 0));
    refused("io_uring_setup", syscall(SYS_io_uring_setup, 1, NULL));
    refused("io_uring_enter", syscall(SYS_io_uring_enter, -1, 0, 0, 0, NULL, 0));
    refused("io_uring_register", syscall(SYS_io_uring_register, -1, 0, NULL, 0));
    refused("userfaultfd", syscall(SYS_userfaultfd, 0));
    unsigned long aio = 0;
    refused("io_setup", syscall(SYS_io_setup, 16, &aio));
    refused("io_submit", syscall(SYS_io_submit, 0, 0, NULL));
    // The pseudo-terminals' count is the host's: no multiplexer to open.
    refused_open("/dev/ptmx");
    refused_open("/dev/pts/ptmx");
    refused("bpf", syscall(SYS_bpf, 0, NULL, 0));
    refused("perf_event_open", syscall(SYS_perf_event_open, NULL, 0, -1, -1, 0));
    refused("fanotify_init", syscall(SYS_fanotify_init, 0, 0));
#ifdef SYS_memfd_secret
    refused("memfd_secret", syscall(SYS_memfd_secret, 0));
#endif
    refused("add_key", syscall(SYS_add_key, "user", "judge-test", "x", 1, -2));
    refused("keyctl", syscall(SYS_keyctl, 0, -2, 0, 0, 0));
    refused("request_key", syscall(SYS_request_key, "user", "judge-test", NULL, 0));
    refused("personality(PER_LINUX32)", syscall(SYS_personality, PER_LINUX32));
    refused("personality(ADDR_NO_RANDOMIZE)", syscall(SYS_personality, ADDR_NO_RANDOMIZE));
    refused("socket(AF_VSOCK)", socket(40, SOCK_STREAM, 0));
    refused("socket(AF_INET)", socket(AF_INET, SOCK_STREAM, 0));
    refused("socket(AF_INET6)", socket(AF_INET6, SOCK_STREAM, 0));
    refused("socket(AF_INET, SOCK_DGRAM)", socket(AF_INET, SOCK_DGRAM, 0));
    struct rlimit limit;
    refused("prlimit on pid 1", prlimit(1, RLIMIT_CPU, NULL, &limit));
    if (prlimit(0, RLIMIT_CPU, NULL, &limit) != 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        fprintf(stderr, "prlimit on itself refused\n");
        wrong++;
    }
    sync_in_loop();
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) CPU_SET(cpu, &all);
    refused("sched_setaffinity", sched_setaffinity(0, sizeof all, &all));
    if (syscall(SYS_personality, 0xffffffffUL) < 0) {
        fprintf(stderr, "personality query refused\n");
        wrong++;
    }
    if (syscall(SYS_personality, 0UL) < 0) {
        fprintf(stderr, "personality(PER_LINUX) refused\n");
        wrong++;
    }
    // No capability is left to the program, so it mounts nothing.
    refused("mount", mount("tmpfs", "/tmp", "tmpfs", 0, NULL));
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    while (status && fgets(line, sizeof line, status)) {
        if ((strncmp(line, "CapEff:", 7) == 0 || strncmp(line, "CapPrm:", 7) == 0 || strncmp(line, "CapAmb:", 7) == 0) &&
            strspn(line + 7, "\t0") != strlen(line + 7) - 1) {
            fprintf(stderr, "holds capabilities: %s", line);
            wrong++;
        }
    }
    if (status) fclose(status);
    if (socket(AF_UNIX, SOCK_STREAM, 0) < 0) {
        fprintf(stderr, "socket(AF_UNIX) refused\n");
        wrong++;
    }
    return wrong ? 0 : 3;
}
