/* Checks the state it starts in: every signal at its default action and
 * none blocked, no core files, and, when built with -DMEMORY_BYTES=N, an
 * address space of exactly N bytes (N = 0: no address-space limit at all,
 * as where a memory group holds the run's memory). In the sandbox (unless
 * built with -DWITHOUT_SANDBOX) also: a finite process limit of at most
 * PROCESSES + 2 (the program's processes and the sandbox's own two), 64
 * descriptors, and no capability, neither its own nor, where it can see
 * it, its first process's. Exits with 3 when all is right, else with 0
 * after a line on standard error for each thing that is not. */
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

static const volatile char run_id[] = RUN_ID;
static int wrong = 0;

static void note(const char* what) {
    fprintf(stderr, "%s\n", what);
    wrong++;
}

/* The hexadecimal field `key` of a /proc/PID/status file, as text, or
 * NULL when the file or the field cannot be read. */
static const char* status_field(const char* path, const char* key, char value[128]) {
    FILE* file = fopen(path, "r");
    if (!file) return NULL;
    char line[256];
    const char* found = NULL;
    while (!found && fgets(line, sizeof line, file)) {
        if (strncmp(line, key, strlen(key)) != 0 || line[strlen(key)] != ':') continue;
        if (sscanf(line + strlen(key) + 1, "%127s", value) == 1) found = value;
    }
    fclose(file);
    return found;
}

/* A hexadecimal mask of /proc/PID/status that must be all zeros. */
static void expect_zero_mask(const char* path, const char* key, const char* what) {
    char value[128];
    if (!status_field(path, key, value)) {
        fprintf(stderr, "cannot read %s of %s\n", key, path);
        wrong++;
        return;
    }
    if (strspn(value, "0") != strlen(value)) {
        fprintf(stderr, "%s: %s %s\n", what, key, value);
        wrong++;
    }
}

static struct rlimit limit_of(int resource) {
    struct rlimit limit = {0, 0};
    getrlimit(resource, &limit);
    return limit;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    expect_zero_mask("/proc/self/status", "SigBlk", "signals blocked at the start");
    expect_zero_mask("/proc/self/status", "SigIgn", "signals ignored at the start (SIGPIPE is 13: mask 1000)");
    const struct rlimit core = limit_of(RLIMIT_CORE);
    if (core.rlim_cur != 0 || core.rlim_max != 0) note("core files allowed (RLIMIT_CORE not 0)");
#ifdef MEMORY_BYTES
    const struct rlimit space = limit_of(RLIMIT_AS);
    const rlim_t wanted = MEMORY_BYTES == 0 ? RLIM_INFINITY : (rlim_t)MEMORY_BYTES;
    if (space.rlim_cur != wanted || space.rlim_max != wanted) {
        fprintf(stderr, "RLIMIT_AS %llu/%llu, not %llu\n", (unsigned long long)space.rlim_cur,
                (unsigned long long)space.rlim_max, (unsigned long long)wanted);
        wrong++;
    }
#endif
#ifndef WITHOUT_SANDBOX
    const struct rlimit processes = limit_of(RLIMIT_NPROC);
    if (processes.rlim_max == RLIM_INFINITY || processes.rlim_cur > (rlim_t)PROCESSES + 2) {
        fprintf(stderr, "RLIMIT_NPROC %llu/%llu, not at most %d\n", (unsigned long long)processes.rlim_cur,
                (unsigned long long)processes.rlim_max, PROCESSES + 2);
        wrong++;
    }
    const struct rlimit files = limit_of(RLIMIT_NOFILE);
    if (files.rlim_cur != 64) {
        fprintf(stderr, "RLIMIT_NOFILE %llu, not 64\n", (unsigned long long)files.rlim_cur);
        wrong++;
    }
    expect_zero_mask("/proc/self/status", "CapEff", "capabilities of its own");
    /* A first process the kernel hides is out of reach: nothing to check. */
    char value[128];
    if (status_field("/proc/1/status", "CapEff", value))
        expect_zero_mask("/proc/1/status", "CapEff", "capabilities of the first process");
#endif
    return wrong ? 0 : 3;
}
