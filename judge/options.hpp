// ticket_judge's command line: the options, their defaults and their
// checks, and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace judge {

struct Options {
    std::int64_t cpu_ms = 10'000;     // CPU time of the whole run
    std::int64_t wall_ms = 0;         // the wall clock; 0: twice the CPU time plus a second
    std::int64_t memory_mib = 256;    // 0: none
    std::int64_t output_mib = 64;     // also the size of each scratch folder
    std::int64_t processes = 64;
    std::int64_t files = 64;          // descriptors per process
    std::int64_t first_uid = 0;       // 0: the runner's own first uid
    std::string root;                 // the system folders shown; empty: the host's
    std::vector<std::pair<std::string, std::string>> variables; // added to the environment
    std::string results;              // empty: a new folder
    std::string json;                 // empty: none
    bool stop_at_first = false;       // -x
    bool sandbox = true;
    std::string program, cases;
};

enum class Request { kJudge, kHelp, kVersion, kUsageError };

struct Parsed {
    Request request = Request::kUsageError;
    Options options;
    std::string problem;  // with kUsageError
};

Parsed parse_arguments(const std::vector<std::string>& arguments);

// The wall clock a run gets: the one given, else twice the CPU time plus a
// second, so that a program the CPU limit allows is not cut short by a
// busy machine.
std::int64_t wall_ms(const Options& options);

extern const char* const kUsage;

}  // namespace judge
