// wall_time IN OUT COMMAND...: runs COMMAND with standard input from IN and
// standard output to OUT, and prints its wall time in seconds with four
// decimals (the shell's timers have only hundredths, too coarse for a run
// of a few milliseconds). Exits with 1 if the command fails.
//
// Both files are opened, and OUT made empty, before the clock starts:
// freeing the pages of the previous run's output is no part of the
// command's work, and would be charged to whichever command happens to run
// next. A regular OUT is removed and made anew rather than truncated: some
// file systems (ext4) start writing a file emptied by truncation out to disk
// as soon as it is closed, which would charge the disk's work to the
// command's exit, and vary from run to run with the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: wall_time IN OUT COMMAND...\n", stderr);
        return 2;
    }
    const int in = open(argv[1], O_RDONLY);
    struct stat existing;
    if (lstat(argv[2], &existing) == 0 && S_ISREG(existing.st_mode)) unlink(argv[2]);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) {
        std::perror("wall_time");
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f\n", took.count());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
