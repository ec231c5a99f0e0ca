// The runner's command-line words: "--name VALUE" pairs before a "--",
// a command after it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "system.hpp"

namespace runner {

// Splits argv at the first "--": options before it, the command after.
struct Words {
    std::vector<std::string> options, command;
    bool separated = false;
};

inline Words split_at_separator(int argc, char** argv, int first) {
    Words words;
    for (int i = first; i < argc; ++i) {
        if (!words.separated && std::strcmp(argv[i], "--") == 0) {
            words.separated = true;
            continue;
        }
        (words.separated ? words.command : words.options).push_back(argv[i]);
    }
    return words;
}

// Reads "--name VALUE" pairs; --sandbox takes two values, INIT and PROGRAM.
inline bool take_options(const std::vector<std::string>& options, std::vector<std::pair<std::string, std::string>>& pairs,
                  std::string& problem) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& name = options[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= options.size()) {
            problem = "an option needs a value: " + name;
            return false;
        }
        if (name == "--sandbox") {
            if (i + 2 >= options.size()) {
                problem = "--sandbox needs INIT and PROGRAM";
                return false;
            }
            pairs.emplace_back(name, options[i + 1] + '\n' + options[i + 2]);
            i += 2;
            continue;
        }
        pairs.emplace_back(name, options[++i]);
    }
    return true;
}

inline bool number_option(const std::string& value, std::int64_t& out) {
    out = parse_count(value);
    return out >= 0;
}

} // namespace runner
