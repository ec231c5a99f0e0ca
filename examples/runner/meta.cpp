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

std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return printable(text);
}

// The length of the valid UTF-8 character at text[at] (2 to 4), or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_length(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0 || at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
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
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += text[i++];
            continue;
        }
        if (const std::size_t length = byte >= 0x80 ? utf8_length(text, i) : 0) {
            shown.append(text, i, length);
            i += length;
            continue;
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
