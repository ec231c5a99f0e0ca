// Reference for the checker's comparison, holding whole lines: split on line
// feeds, drop a carriage return right before a line feed, strip the blanks at
// the end, compare what is left; a line past the end of a file is empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

inline std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', start)) {
        std::string line = bytes.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = lf + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

inline std::string line_at(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : std::string();
}

inline std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

inline bool lines_agree(const std::string& output_line, const std::string& solution_line) {
    return trimmed(output_line) == trimmed(solution_line);
}

}  // namespace reference
