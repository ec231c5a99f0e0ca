#include "verdicts.hpp"

#include <signal.h>

#include <cstring>

#include "cases.hpp"

namespace judge {

namespace {

using runner::Status;

std::string milliseconds(std::int64_t ms) { return std::to_string(ms) + " ms"; }

// The first line of what the program wrote on standard error, shown
// printable, as a reason's tail; empty when it wrote nothing.
std::string errors_tail(const std::string& errors_start) {
    const std::size_t end = errors_start.find('\n');
    const std::string first = errors_start.substr(0, end);
    if (first.empty()) return {};
    const bool cut = end == std::string::npos;
    return "; standard error: " + adapter::shown_text(first, cut);
}

// A reason reaches a terminal and a table: its bytes beyond ASCII (the
// program's, already shown printable) as \xHH too, so that no
// right-to-left mark or invisible character reorders or hides a part.
std::string ascii(const std::string& text) {
    return escaped(text, [](unsigned char byte) { return byte < 0x80; });
}

Outcome with(Outcome outcome, std::string verdict, const std::string& reason) {
    outcome.verdict = std::move(verdict);
    outcome.reason = ascii(reason);
    return outcome;
}

Outcome from_comparison(Outcome outcome, const adapter::Judgement& judgement) {
    switch (judgement.verdict) {
    case adapter::Verdict::kCorrect:
        outcome.score = kFullScore;
        return with(outcome, "Correct solution", "");
    case adapter::Verdict::kWrong: {
        std::string reason = std::to_string(judgement.differing) + " of " + std::to_string(judgement.compared) +
                             " lines differ";
        if (!judgement.first_difference.empty()) reason += "; first: " + judgement.first_difference;
        return with(outcome, "Wrogn output", reason);
    }
    case adapter::Verdict::kNoOutput: return with(outcome, "Wrogn output", judgement.problem);
    case adapter::Verdict::kJudgeError: break;
    }
    outcome.judge_error = true;
    return with(outcome, "Judge error", judgement.problem);
}

Outcome time_limit(Outcome outcome, const runner::RunResult& run, const ReasonLimits& limits) {
    if (run.clock == runner::Clock::kWall)
        return with(outcome, "Time limit (wall clock)",
                    milliseconds(outcome.wall_ms) + " of wall clock reached the limit of " +
                        seconds_text(limits.wall_ms) + " s (" + milliseconds(outcome.cpu_ms) +
                        " of CPU time: the program waited)");
    return with(outcome, "Time limit (CPU)",
                milliseconds(outcome.cpu_ms) + " of CPU time reached the limit of " + seconds_text(limits.cpu_ms) +
                    " s");
}

}  // namespace

bool ran_to_its_end(const runner::RunResult& run) { return run.status == Status::kFinished && !run.oom_killed; }

Outcome decide(const runner::RunResult& run, const std::optional<adapter::Judgement>& judgement,
               const std::string& errors_start, const ReasonLimits& limits) {
    Outcome outcome;
    outcome.cpu_ms = run.cpu_us / 1000;
    outcome.wall_ms = run.wall_us / 1000;
    // The whole run's peak where a memory group measured it.
    outcome.memory_kib = run.group_memory_kib ? *run.group_memory_kib : run.max_rss_kib;
    outcome.whole_run = run.whole_run;
    if (run.status == Status::kInternalError) {
        outcome.judge_error = true;
        outcome.run_failed = true;
        return with(outcome, "Judge error", runner::printable(run.message));
    }
    outcome.ran = true;
    // Whatever the program did after, a kill by the out-of-memory killer
    // means the run went over its memory.
    if (run.oom_killed)
        return with(outcome, "Memory limit",
                    "the run's memory reached its limit of " + std::to_string(limits.memory_mib) + " MiB (peak " +
                        mebibytes(outcome.memory_kib) + "): ended by the out-of-memory killer");
    switch (run.status) {
    case Status::kTimeLimit: return time_limit(outcome, run, limits);
    case Status::kOutputLimit:
        return with(outcome, "Output limit", "more than " + std::to_string(limits.output_mib) + " MiB of output");
    case Status::kSignal: {
        const int signal = run.exit_signal.value_or(0);
        return with(outcome, "Run error (signal " + signal_name(signal) + ")",
                    "killed by signal " + signal_name(signal) + " (" + ::strsignal(signal) + ")" +
                        errors_tail(errors_start));
    }
    case Status::kRunError: {
        const int code = run.exit_code.value_or(0);
        const bool started = run.message.rfind("cannot start", 0) != 0;
        return with(outcome, "Run error (" + std::to_string(code) + ")",
                    started ? "exit status " + std::to_string(code) + errors_tail(errors_start)
                            : runner::printable(run.message));
    }
    case Status::kFinished: break;
    case Status::kInternalError: break;
    }
    if (!judgement) {
        outcome.judge_error = true;
        return with(outcome, "Judge error", "the output was not compared");
    }
    return from_comparison(outcome, *judgement);
}

std::string signal_name(int signal) {
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
        const int from_min = signal - SIGRTMIN, to_max = SIGRTMAX - signal;
        if (from_min == 0) return "RTMIN";
        if (to_max == 0) return "RTMAX";
        return from_min <= to_max ? "RTMIN+" + std::to_string(from_min) : "RTMAX-" + std::to_string(to_max);
    }
    const char* name = ::sigabbrev_np(signal);
    return name ? name : std::to_string(signal);
}

std::string seconds_text(std::int64_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 == 0) return text;
    std::string decimals = std::to_string(1000 + ms % 1000).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    return text + "." + decimals;
}

std::string mebibytes(std::int64_t kib) {
    return std::to_string(kib / 1024) + "." + std::to_string(kib % 1024 * 10 / 1024) + " MiB";
}

}  // namespace judge
