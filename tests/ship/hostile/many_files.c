/* Makes empty files in /tmp, up to 100,000, which a scratch folder limited
 * by bytes alone would take (and which the judge would then have to clear
 * past its time limit). Exits with 3 when the folder refused them before
 * that, else with 0. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    char name[64];
    for (int i = 0; i < 100000; i++) {
        snprintf(name, sizeof name, "/tmp/f%d", i);
        const int fd = open(name, O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return errno == ENOSPC ? 3 : 4;
        close(fd);
    }
    return 0;
}
