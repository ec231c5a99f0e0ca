// Runs one of the programs as a child process with chosen standard streams,
// for tests of pipes, terminals, non-blocking descriptors and failed writes.
// POSIX only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace reference {

inline constexpr int kInherit = -2;
inline constexpr int kClosed = -3;

struct ChildSetup {
    std::vector<std::string> argv;  // argv[0] is the program's path
    int stdin_fd = kInherit;
    int stdout_fd = kInherit;
    int stderr_fd = kInherit;
    bool ignore_sigpipe = false;
};

inline void place_descriptor(int fd, int target) {
    if (fd == kClosed)
        close(target);
    else if (fd != kInherit)
        dup2(fd, target);
}

// Starts the child; the parent keeps its own copies of the descriptors. The
// parent ignores SIGPIPE from then on, so that writing to a child that has
// ended fails a test instead of killing it.
inline pid_t start_child(const ChildSetup& setup) {
    signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    place_descriptor(setup.stdin_fd, 0);
    place_descriptor(setup.stdout_fd, 1);
    place_descriptor(setup.stderr_fd, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    signal(SIGPIPE, setup.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    std::vector<char*> args;
    for (const std::string& arg : setup.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// The child's exit status, or -1 after `timeout_ms` (the child is then
// killed) or when it died of a signal.
inline int wait_for_exit(pid_t pid, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads from `fd` until `lines` line feeds have arrived, the end, or nothing
// arrives for `timeout_ms`.
inline std::string read_lines(int fd, int lines, int timeout_ms) {
    std::string got;
    while (lines > 0) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) != 1) break;
        char c;
        if (read(fd, &c, 1) != 1) break;
        got += c;
        lines -= c == '\n';
    }
    return got;
}

// Everything `fd` gives until its end.
inline std::string read_to_end(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got;
}

inline void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

inline void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_read() {
        if (read_end >= 0) close(read_end);
        read_end = -1;
    }
    void close_write() {
        if (write_end >= 0) close(write_end);
        write_end = -1;
    }
};

}  // namespace reference
