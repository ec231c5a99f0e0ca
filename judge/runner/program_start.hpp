// Starting the program under test: the last steps of its process, shared by
// the sandbox's first process and the unsandboxed runner.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace runner {

struct ProgramLimits {
    std::int64_t cpu_seconds = 0;    // per process; the whole run is watched elsewhere
    std::int64_t memory_bytes = 0;   // address space; 0: none
    std::int64_t file_bytes = 0;     // the largest file it may write
    std::int64_t open_files = 0;     // descriptors per process; 0: as inherited
    std::int64_t processes = 0;      // processes of its user; 0: as inherited
};

// In a fresh child: default signals, the limits, no core files, only
// descriptors 0 to 2, then exec. When exec fails, its errno goes to
// `exec_error_fd` (close-on-exec, so the parent reads end of file on
// success) and the child ends with 127.
[[noreturn]] void start_program(const char* path, const ProgramLimits& limits, int exec_error_fd);

// The parent's side: 0 when the program started, else the exec's errno.
// Closes the descriptor.
int read_exec_error(int exec_error_fd);

} // namespace runner
