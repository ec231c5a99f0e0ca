// The few kernel calls the runner wraps, each with its errors handled in one
// place.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include <cstdint>
#include <string>

namespace runner {

std::int64_t monotonic_us();

// Closes every descriptor from `first` up.
void close_from(int first);

// Sets a resource limit, soft and hard; 0 < value. False on failure.
bool set_limit(int resource, rlim_t soft, rlim_t hard);

// Writes all of text to fd, retrying short and interrupted writes.
bool write_all(int fd, const char* data, std::size_t size);
inline bool write_all(int fd, const std::string& text) { return write_all(fd, text.data(), text.size()); }

// Writes text to an existing small file (of /proc, say) in one write.
bool write_small_file(const std::string& path, const std::string& text);

// Whether process pid is in the pid namespace with this id, as bubblewrap
// reports it ("pid:[ID]" in /proc/PID/ns/pid): a process that has since
// taken the number elsewhere is not.
bool in_pid_namespace(pid_t pid, long long namespace_id);

// Every signal back to its default action and unblocked, as a new program
// expects (the runner ignores SIGPIPE and blocks the signals it reads).
void reset_signals();

// A whole decimal number from text, or -1 when it is not one (or too big).
std::int64_t parse_count(const std::string& text);

// The user and system time of a rusage, in microseconds.
std::int64_t cpu_us(const rusage& usage);

// Notes `program`'s wait status when `pid`, just reaped, is the program.
inline void note_if_program(pid_t pid, int status, pid_t program, int& program_status, bool& program_done) {
    if (pid != program || program_done) return;
    program_status = status;
    program_done = true;
}

// Ends a run's processes: `kill_rest()` before each wait, until no child
// is left (a process forked while the others died is ended too), each
// reaped one looked at by note_if_program.
template <class KillRest>
void kill_and_reap_all(KillRest kill_rest, pid_t program, int& program_status, bool& program_done) {
    for (;;) {
        kill_rest();
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR) continue;
        if (pid < 0) return; // ECHILD: none left
        note_if_program(pid, status, program, program_status, program_done);
    }
}

} // namespace runner
