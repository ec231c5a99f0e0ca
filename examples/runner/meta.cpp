/*
 * Turns a finished run's result into the meta file's text. The facts are appended in a fixed order
 * through one helper, after times are rounded and the message is flattened to a single line.
 */
#include "meta.hpp"

#include <cstdio>

namespace runner {

const char* status_code(Status status) {
    switch (status) {
    case Status::kFinished: return "";
    case Status::kTimeLimit: return "TO";
    case Status::kOutputLimit: return "OL";
    case Status::kRunError: return "RE";
    case Status::kSignal: return "SG";
    case Status::kInternalError: return "XX";
    }
    // A value outside the enumeration reads as an internal error.
    return "XX";
}

namespace {

std::string seconds(std::int64_t microseconds) {
    if (microseconds < 0) microseconds = 0;
    // Adding 500 rounds to the nearest millisecond: 1234500 microseconds become 1235 milliseconds,
    // printed as 1.235.
    const std::int64_t milliseconds = (microseconds + 500) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

// Carriage returns become blanks too; the text is taken by value, so the caller's message is
// unchanged.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void add(std::string& meta, const char* key, const std::string& value) {
    meta += key;
    meta += ':';
    meta += value;
    meta += '\n';
}

} // namespace

std::string format_meta(const RunResult& result) {
    std::string meta;
    add(meta, "time", seconds(result.cpu_us));
    add(meta, "time-wall", seconds(result.wall_us));
    add(meta, "max-rss", std::to_string(result.max_rss_kib));
    if (result.group_memory_kib) add(meta, "cg-mem", std::to_string(*result.group_memory_kib));
    if (result.oom_killed) add(meta, "cg-oom-killed", "1");
    // A signal takes precedence, so exitsig and exitcode never appear together.
    if (result.exit_signal)
        add(meta, "exitsig", std::to_string(*result.exit_signal));
    else if (result.exit_code)
        add(meta, "exitcode", std::to_string(*result.exit_code));
    if (result.killed) add(meta, "killed", "1");
    if (result.status != Status::kFinished) add(meta, "status", status_code(result.status));
    // The message is the one free text here, so it alone needs flattening; the other values are
    // numbers or fixed codes.
    if (!result.message.empty()) add(meta, "message", one_line(result.message));
    return meta;
}

} // namespace runner
