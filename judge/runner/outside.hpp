// The runner's outside: starts the run (bubblewrap, or the program itself
// without a sandbox), feeds its standard input, keeps its output and
// errors, keeps the limits, ends it, and returns what happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "meta.hpp"
#include "program_start.hpp"
#include "run_users.hpp"

namespace runner {

struct RunOptions {
    std::string input;            // fed through a pipe
    std::string output;           // standard output, up to output_limit
    std::string errors;           // standard error, up to errors_limit
    int input_fd = -1;            // when not negative: the input, opened already (taken over)
    std::int64_t cpu_limit_ms = 0;     // CPU time of the whole run (and of each process, rounded up to seconds)
    std::int64_t wall_limit_ms = 0;    // the wall clock
    std::int64_t memory_bytes = 0;     // the whole run's where a memory group holds it, else per process (address space)
    std::int64_t output_limit = 0;
    std::int64_t errors_limit = 0;
    std::int64_t processes = 0;
    std::int64_t open_files = 64;      // descriptors per process
    unsigned first_uid = 60000;        // as root: where the runs' users start
    const RunUsers* users = nullptr;   // as root: users the caller holds for all its runs, else one per run
    bool sandbox = false;
    std::string init;             // with sandbox: this program's path inside
    std::string program;          // with sandbox: the program's path inside
    std::vector<std::string> scratch;  // with sandbox: folders mounted with these limits
    std::int64_t scratch_bytes = 0, scratch_files = 0;
    std::vector<std::string> command; // bubblewrap and its options, or the program
    bool interrupted = false;     // out: SIGINT, SIGTERM or SIGHUP ended the run
};

RunResult run(RunOptions& options);

// Seconds written with up to three decimals ("2", "0.5", "1.250") as
// milliseconds; -1 when not such a number or above a day.
std::int64_t parse_milliseconds(const std::string& text);

// The whole-run limits this machine gives a run, in words for the limits
// line: "memory, processes and CPU time" or a part of it; empty for none.
std::string whole_run_limits();

} // namespace runner
