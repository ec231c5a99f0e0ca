/* Lists its own open descriptors; exits with 3 when it holds only 0, 1 and
 * 2 (besides the one listing them), else names the others on standard
 * error and exits with 0. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return 4;
    int others = 0;
    for (struct dirent* entry; (entry = readdir(fds));) {
        if (entry->d_name[0] == '.') continue;
        int fd = atoi(entry->d_name);
        if (fd > 2 && fd != dirfd(fds)) {
            fprintf(stderr, "open: %d\n", fd);
            others++;
        }
    }
    return others ? 0 : 3;
}
