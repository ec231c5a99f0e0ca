// Reference for the whole scorer, written as plainly as possible: numbers by
// `std::istream >> int`, match counts by trying all 36 pairs, lines by
// std::to_string. A failed read matches nothing, and neither does any read
// after it; without the draws and the count, nothing is written.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace reference {

inline std::string model_line(std::int64_t index, const int (&matches)[3]) {
    std::string line = std::to_string(index);
    for (int draw = 1; draw <= 3; ++draw) {
        const int m = matches[draw - 1];
        if (draw == 3 ? m == 6 : m >= 3) line += " " + std::to_string(draw) + " " + std::to_string(m);
    }
    return line + "\n";
}

inline std::string model_scorer_output(const std::string& text) {
    std::istringstream in(text);
    int draws[3][6];
    for (auto& draw : draws)
        for (int& number : draw)
            if (!(in >> number)) return "";
    int count = 0;
    if (!(in >> count)) return "";
    std::string output;
    for (std::int64_t index = 1; index <= count; ++index) {
        int ticket[6];
        int read = 0;
        while (read < 6 && in >> ticket[read]) ++read;
        int matches[3] = {};
        for (int d = 0; d < 3; ++d)
            for (int t = 0; t < read; ++t)
                for (int number : draws[d]) matches[d] += ticket[t] == number;
        output += model_line(index, matches);
    }
    return output;
}

}  // namespace reference
