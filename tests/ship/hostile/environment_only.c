/* Checks that its environment is exactly PATH, HOME, TMPDIR and PWD as the
 * sandbox sets them, and JUDGE_TEST_VARIABLE=given from -e: exits with 3
 * when it is, else names what differs and exits with 0. */
#include <stdio.h>
#include <string.h>

static const volatile char run_id[] = RUN_ID;
extern char** environ;

int main(void) {
    if (run_id[0] == '\0') return 9;
    static const char* const wanted[] = {"PATH=/usr/bin:/bin", "HOME=/work", "TMPDIR=/tmp", "PWD=/work",
                                         "JUDGE_TEST_VARIABLE=given"};
    enum { kWanted = sizeof wanted / sizeof wanted[0] };
    int found = 0, other = 0;
    for (char** entry = environ; *entry; entry++) {
        int known = 0;
        for (int i = 0; i < kWanted; i++) known |= strcmp(*entry, wanted[i]) == 0;
        if (known) {
            found++;
        } else {
            fprintf(stderr, "not the judge's: %s\n", *entry);
            other++;
        }
    }
    return found == kWanted && !other ? 3 : 0;
}
