// The command line of the sandbox's first process, as the runner writes
// it: "inside [--name VALUE]... -- PROGRAM".
#include <cstring>
#include <string>
#include <vector>

#include "inside.hpp"
#include "words.hpp"

namespace runner {

namespace {
constexpr int kTrouble = 2;
}

int inside_command(int argc, char** argv) {
    const Words words = split_at_separator(argc, argv, 2);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string problem;
    if (!take_options(words.options, pairs, problem) || words.command.size() != 1) return kTrouble;
    InsideOptions options;
    options.program = words.command[0];
    for (const auto& [name, value] : pairs) {
        if (name == "--scratch") {
            options.scratch.push_back(value);
            continue;
        }
        std::int64_t number = 0;
        if (!number_option(value, number)) return kTrouble;
        if (name == "--report-fd") options.report_fd = static_cast<int>(number);
        else if (name == "--stop-fd") options.stop_fd = static_cast<int>(number);
        else if (name == "--time") options.limits.cpu_seconds = number;
        else if (name == "--memory") options.limits.memory_bytes = number;
        else if (name == "--file-limit") options.limits.file_bytes = number;
        else if (name == "--files") options.limits.open_files = number;
        else if (name == "--program-user") options.program_user = number;
        else if (name == "--processes") options.processes = number;
        else if (name == "--scratch-bytes") options.scratch_bytes = number;
        else if (name == "--scratch-files") options.scratch_files = number;
        else return kTrouble;
    }
    if (options.report_fd < 3 || options.stop_fd < 3 || options.processes <= 0) return kTrouble;
    return run_inside(options);
}

} // namespace runner
