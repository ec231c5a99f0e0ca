// A case's verdict, score and reason from what its run did and, where the
// program ended by itself, from the comparison of its output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "judgement.hpp"
#include "meta.hpp"

namespace judge {

inline constexpr int kFullScore = 10;

struct Outcome {
    std::string verdict;
    int score = 0;
    std::int64_t cpu_ms = 0, wall_ms = 0, memory_kib = 0;
    std::string reason;     // one printable line; empty for a correct case
    bool judge_error = false;
    bool interrupted = false;
    bool ran = false;                 // the program was run (whole_run tells what held)
    bool run_failed = false;          // the runner could not run the program at all
    runner::WholeRunLimits whole_run; // what the run's groups held
};

// The limits a reason names.
struct ReasonLimits {
    std::int64_t cpu_ms = 0, wall_ms = 0, memory_mib = 0, output_mib = 0;
};

// Whether the run ended so that its output is to be compared.
bool ran_to_its_end(const runner::RunResult& run);

// The case's outcome. `errors_start` is the start of what the program wrote
// on standard error; `judgement` is the comparison, where there was one.
Outcome decide(const runner::RunResult& run, const std::optional<adapter::Judgement>& judgement,
               const std::string& errors_start, const ReasonLimits& limits);

// A signal's name as `kill -l` gives it: KILL, SEGV, RTMIN+3.
std::string signal_name(int signal);

// Seconds as the limits are written: "10", "0.5", "1.25".
std::string seconds_text(std::int64_t ms);

// Memory as the table shows it: MiB with one decimal.
std::string mebibytes(std::int64_t kib);

}  // namespace judge
