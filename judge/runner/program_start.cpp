#include "program_start.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "system.hpp"

extern char** environ;

namespace runner {

void start_program(const char* path, const ProgramLimits& limits, int exec_error_fd) {
    reset_signals();
    // Each limit given (above 0), soft and hard alike but for the CPU time,
    // whose hard limit a second later kills a process that ignores SIGXCPU.
    struct Limit {
        int resource;
        std::int64_t value;
        rlim_t hard_extra;
    };
    const Limit given[] = {{RLIMIT_CPU, limits.cpu_seconds, 1},      {RLIMIT_AS, limits.memory_bytes, 0},
                           {RLIMIT_FSIZE, limits.file_bytes, 0},     {RLIMIT_NOFILE, limits.open_files, 0},
                           {RLIMIT_NPROC, limits.processes, 0}};
    bool ok = set_limit(RLIMIT_CORE, 0, 0);
    for (const Limit& limit : given) {
        if (limit.value <= 0) continue;
        const auto value = static_cast<rlim_t>(limit.value);
        ok = ok && set_limit(limit.resource, value, value + limit.hard_extra);
    }
    int error = ok ? 0 : errno;
    if (ok) {
        // Every descriptor but 0 to 2 closes at the exec (the error pipe
        // among them, which must stay open until then).
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            const long highest = ::sysconf(_SC_OPEN_MAX); // kernels before 5.11
            for (long fd = 3; fd < highest && fd < 1L << 20; ++fd)
                if (fd != exec_error_fd) ::close(static_cast<int>(fd));
        }
        char* const argv[] = {const_cast<char*>(path), nullptr};
        ::execve(path, argv, environ);
        error = errno;
    }
    (void)write_all(exec_error_fd, reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(127);
}

int read_exec_error(int exec_error_fd) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(exec_error_fd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(exec_error_fd);
    return got == static_cast<ssize_t>(sizeof error) ? (error == 0 ? EINVAL : error) : 0;
}

} // namespace runner
