#include "meta.hpp"

#include <cstdio>
#include <string_view>

#include "utf8_start.hpp"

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
    return "XX";
}

namespace {

std::string seconds(std::int64_t microseconds) {
    if (microseconds < 0) microseconds = 0;
    const std::int64_t milliseconds = (microseconds + 500) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return printable(text);
}

void add(std::string& meta, const char* key, const std::string& value) {
    meta += key;
    meta += ':';
    meta += value;
    meta += '\n';
}

} // namespace

std::string printable(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            shown += "\\\\";
            ++i;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[i++];
            continue;
        }
        if (byte >= text::kContinuationLow) {
            const text::Utf8Start start = text::utf8_start(std::string_view(text).substr(i));
            if (start.kind == text::Utf8::kShown) {
                shown.append(text, i, start.length);
                i += start.length;
                continue;
            }
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
        ++i;
    }
    return shown;
}

std::string format_meta(const RunResult& result) {
    std::string meta;
    add(meta, "time", seconds(result.cpu_us));
    add(meta, "time-wall", seconds(result.wall_us));
    add(meta, "max-rss", std::to_string(result.max_rss_kib));
    if (result.group_memory_kib) add(meta, "cg-mem", std::to_string(*result.group_memory_kib));
    if (result.oom_killed) add(meta, "cg-oom-killed", "1");
    if (result.exit_signal)
        add(meta, "exitsig", std::to_string(*result.exit_signal));
    else if (result.exit_code)
        add(meta, "exitcode", std::to_string(*result.exit_code));
    if (result.killed) add(meta, "killed", "1");
    if (result.uid) add(meta, "uid", std::to_string(*result.uid));
    if (result.status != Status::kFinished) add(meta, "status", status_code(result.status));
    if (!result.message.empty()) add(meta, "message", one_line(result.message));
    return meta;
}

} // namespace runner
