// The sandbox's first process (pid 1 of its namespace). See main.cpp's
// theory of operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program_start.hpp"

namespace runner {

struct InsideOptions {
    int report_fd = -1;  // the totals go out here, once
    int stop_fd = -1;    // readable or closed: end the run now
    std::int64_t processes = 0;
    ProgramLimits limits;
    // When the runner mapped a user of the program's own (as root), its
    // uid and gid inside: the program's child takes them before exec, and
    // this process keeps only the capability to end it. -1: the program
    // runs as this process's user.
    long long program_user = -1;
    // Scratch folders mounted anew with a size and a number of files; this
    // process holds CAP_SYS_ADMIN for it (in the sandbox's user namespace
    // alone) and gives it up before the program starts.
    std::vector<std::string> scratch;
    std::int64_t scratch_bytes = 0, scratch_files = 0;
    std::string program;
};

// Runs the program, ends and reaps every process of the namespace, writes
// the report line and returns the process's exit status.
int run_inside(const InsideOptions& options);

// The first process's main: reads its command line (argv[1] is "inside")
// and runs run_inside; 2 on a command line the runner did not write.
int inside_command(int argc, char** argv);

// The report line: "exit N", "signal N" or "nostart ERRNO", then the CPU
// time of every process reaped in microseconds and the peak resident memory
// of the largest in KiB.
struct InsideReport {
    std::string ending;  // "exit", "signal" or "nostart"
    int value = 0;
    std::int64_t cpu_us = 0;
    std::int64_t max_rss_kib = 0;
};
std::string format_report(const InsideReport& report);
bool parse_report(const std::string& line, InsideReport& report);

} // namespace runner
