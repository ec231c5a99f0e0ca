#pragma once

#include <cstdint>
#include <istream>
#include <optional>

namespace checker {

inline constexpr int kCountPosition = 19;  // after three draws of six numbers

// The ticket count: the nineteenth number of a scorer input, read by the
// stream's own formatted extraction, as the scorer reads it. Empty when the
// input ends early or a token before it is not a 32-bit number.
inline std::optional<std::int32_t> read_ticket_count(std::istream& input) {
    std::int32_t number = 0;
    for (int position = 1; position <= kCountPosition; ++position)
        if (!(input >> number)) return std::nullopt;
    return number;
}

}  // namespace checker
