// The run's outcome as the runner found it, and the meta file that tells it
// to the driver: one "key:value" line a fact, only the facts that hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace runner {

// What ended the run, in the order the driver judges them.
enum class Status {
    kFinished,      // the program ended by itself: look at its exit
    kTimeLimit,     // TO: the wall clock, or the CPU time of the whole run
    kOutputLimit,   // OL: more output than the limit
    kRunError,      // RE: a non-zero exit status
    kSignal,        // SG: killed by a signal
    kInternalError, // XX: the runner could not run or watch the program
};

// Which clock a time limit was reached on.
enum class Clock { kNone, kCpu, kWall };

// The limits a control group kept for the whole run.
struct WholeRunLimits {
    bool memory = false, processes = false, cpu = false;
};

struct RunResult {
    Status status = Status::kFinished;
    Clock clock = Clock::kNone;           // with kTimeLimit
    WholeRunLimits whole_run;             // what the run's groups held
    std::int64_t cpu_us = 0;              // every process of the run
    std::int64_t wall_us = 0;
    std::int64_t max_rss_kib = 0;         // the largest process
    std::optional<std::int64_t> group_memory_kib; // the whole run's peak
    bool oom_killed = false;              // the whole run's memory limit hit
    std::optional<int> exit_code;
    std::optional<int> exit_signal;
    bool killed = false;                  // ended by the runner
    std::optional<long long> uid;         // the program's host user, where it had one of its own
    std::string message;                  // why, in words, for a limit or error
};

// Two letters a status, as the driver reads them; empty for kFinished.
const char* status_code(Status status);

// The meta file's text: time, time-wall, max-rss, cg-mem, cg-oom-killed,
// exitcode or exitsig, killed, uid, status and message, each on its own
// line and only where it applies. Times are seconds with three decimals; a
// line feed or carriage return in the message becomes a blank, so that one
// line stays one fact, and every other byte that is not printable (control
// bytes, bytes outside valid UTF-8 and the C1 controls) as \xHH and the
// backslash as \\, since the message may quote the program's own bytes.
std::string format_meta(const RunResult& result);

// Text with the bytes a terminal or page could act on shown as \xHH:
// control bytes, DEL, the C1 controls and bytes that are not part of valid
// UTF-8; a backslash as \\, so the text reads back unambiguously; valid
// UTF-8 characters stay.
std::string printable(const std::string& text);

} // namespace runner
