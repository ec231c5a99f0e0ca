#include "table.hpp"

#include <algorithm>

namespace judge {

namespace {

// The verdict column fits the longest verdict, "Run error (signal RTMIN+15)".
std::string left(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string right(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// A name wider than its column pushes the rest along, whole.
std::string columns(const std::string& name, const std::string& verdict, const std::string& score,
                    const std::string& time, const std::string& cpu, const std::string& memory) {
    return left(name, 24) + " " + left(verdict, 27) + " " + right(score, 5) + " " + right(time, 10) + " " +
           right(cpu, 10) + " " + right(memory, 11) + "\n";
}

std::string memory_words(const Options& options, const runner::WholeRunLimits& whole_run) {
    const std::string mib = std::to_string(options.memory_mib) + " MiB";
    if (options.memory_mib == 0) return "no memory limit";
    if (whole_run.memory) return mib + " memory for the whole run";
    if (!options.sandbox) return mib + " address space per process";
    return mib + " address space per process (no memory control group here: not for the whole run)";
}

std::string cpu_words(const Options& options, const runner::WholeRunLimits& whole_run) {
    const std::string seconds = seconds_text(options.cpu_ms) + " s CPU";
    // Without a CPU group, children whose end no one waits for (SIGCHLD
    // ignored) are lost to every total: their time holds per process only.
    if (whole_run.cpu) return seconds + " for the whole run";
    return seconds + " per process and, counted at the end, for the processes waited for (no CPU control group here)";
}

// What the total line and the JSON's summary tell: the scores, the case
// with the most CPU time and the one with the highest peak memory (the
// first of equals).
struct Summary {
    int score = 0, possible = 0, correct = 0, judged = 0;
    const Row* slowest = nullptr;
    const Row* largest = nullptr;
};

Summary summary(const std::vector<Row>& rows) {
    Summary sum;
    for (const Row& row : rows) {
        const Outcome& o = row.outcome;
        sum.score += o.score;
        sum.possible += kFullScore;
        sum.correct += o.score == kFullScore;
        sum.judged += o.verdict != "Not judged";
        if (!sum.slowest || o.cpu_ms > sum.slowest->outcome.cpu_ms) sum.slowest = &row;
        if (!sum.largest || o.memory_kib > sum.largest->outcome.memory_kib) sum.largest = &row;
    }
    return sum;
}

}  // namespace

std::string limits_line(const Options& options, const runner::WholeRunLimits& whole_run, const std::string& user,
                        bool root) {
    const std::string times = cpu_words(options, whole_run) + " and " + seconds_text(wall_ms(options)) +
                              " s wall clock; " + memory_words(options, whole_run) + "; output " +
                              std::to_string(options.output_mib) + " MiB; ";
    if (!options.sandbox) return "limits: " + times + "no sandbox: the program runs as " + user + ", with its files\n";
    const std::int64_t scratch_files = options.output_mib * 1024 * 1024 / 4096;
    const std::string users =
        root ? "every run as users of the judging's own" : "every run as " + user + ", sharing its per-user limits with the others";
    return "limits: " + times + "/work, /tmp and /dev/shm " + std::to_string(options.output_mib) + " MiB and " +
           std::to_string(scratch_files) + " files each; " + std::to_string(options.processes) + " processes; " +
           std::to_string(options.files) + " descriptors per process; " + users + "\n";
}

std::string header_line() { return columns("test", "verdict", "score", "time", "cpu", "memory"); }

std::string row_lines(const Row& row) {
    const Outcome& o = row.outcome;
    std::string text = columns(row.shown, o.verdict, std::to_string(o.score), std::to_string(o.wall_ms) + " ms",
                               std::to_string(o.cpu_ms) + " ms", mebibytes(o.memory_kib));
    if (o.score != kFullScore) text += "    " + o.reason + "\n";
    return text;
}

std::string total_line(const std::vector<Row>& rows) {
    const Summary sum = summary(rows);
    const std::string total = std::to_string(sum.score) + "/" + std::to_string(sum.possible);
    std::string text = left("total", 24) + " " + left("", 27) + " " + right(total, 5);
    if (sum.slowest)
        text += "  slowest: " + sum.slowest->shown + " (" + std::to_string(sum.slowest->outcome.cpu_ms) +
                " ms CPU); peak memory: " + mebibytes(sum.largest->outcome.memory_kib) + " (" + sum.largest->shown + ")";
    return text + "\n";
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_text(const std::string& results, const std::vector<Row>& rows, int exit_status) {
    std::string text = "{\"results\": " + json_string(results) + ", \"cases\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Outcome& o = rows[i].outcome;
        text += std::string(i ? ",\n  " : "\n  ") + "{\"case\": " + json_string(rows[i].shown) +
                ", \"verdict\": " + json_string(o.verdict) + ", \"score\": " + std::to_string(o.score) +
                ", \"cpu_ms\": " + std::to_string(o.cpu_ms) + ", \"wall_ms\": " + std::to_string(o.wall_ms) +
                ", \"memory_kib\": " + std::to_string(o.memory_kib) + ", \"reason\": " + json_string(o.reason) + "}";
    }
    const Summary sum = summary(rows);
    text += "],\n \"summary\": {\"cases\": " + std::to_string(rows.size()) + ", \"judged\": " +
            std::to_string(sum.judged) + ", \"correct\": " + std::to_string(sum.correct) + ", \"score\": " +
            std::to_string(sum.score) + ", \"possible\": " + std::to_string(sum.possible) +
            ", \"slowest_case\": " + json_string(sum.slowest ? sum.slowest->shown : "") +
            ", \"slowest_cpu_ms\": " + std::to_string(sum.slowest ? sum.slowest->outcome.cpu_ms : 0) +
            ", \"peak_memory_kib\": " + std::to_string(sum.largest ? sum.largest->outcome.memory_kib : 0) +
            ", \"exit_status\": " + std::to_string(exit_status) + "}}\n";
    return text;
}

}  // namespace judge
