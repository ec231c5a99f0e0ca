// Reference for the scorer's number reading: the standard stream's own
// formatted extraction of an int, in the classic locale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace reference {

// Every number that `>> int` reads from `text`, up to the first failed read.
inline std::vector<std::int32_t> reads(const std::string& text, std::size_t at_most) {
    std::istringstream in(text);
    std::vector<std::int32_t> values;
    int value = 0;
    while (values.size() < at_most && in >> value) values.push_back(value);
    return values;
}

// Hands out a string in chunks of a fixed size, so that numbers and runs of
// white space straddle block boundaries.
struct ChunkedInput {
    std::string text;
    std::size_t chunk;
    std::size_t at = 0;

    std::size_t fill(char* buffer, std::size_t capacity) {
        const std::size_t n = std::min({chunk, capacity, text.size() - at});
        text.copy(buffer, n, at);
        at += n;
        return n;
    }
};

}  // namespace reference
