/* Flushes a host file it can only read, 2000 times with each flush call:
 * fsync, fdatasync, sync_file_range and msync on a shared mapping. On the
 * host each would flush the disk the file is on; in the sandbox they must
 * do nothing (the test counts the host disks' flushes around the run).
 * Writes nothing: its verdict is "Wrogn output". */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    const int fd = open("/usr/bin/sh", O_RDONLY);
    if (fd < 0) return 4;
    void* mapped = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
    for (int i = 0; i < 2000; i++) {
        fsync(fd);
        fdatasync(fd);
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        if (mapped != MAP_FAILED) msync(mapped, 4096, MS_SYNC);
    }
    return 0;
}
