// Buffers result lines ("INDEX[ D M]...\n") and hands them to a sink in
// large blocks. The index is counted up as decimal text, which costs far
// less than converting a binary number for every line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decimal_counter.hpp"
#include "draw_table.hpp"

namespace scorer {

inline constexpr std::size_t kOutputBlock = 64 * 1024;
inline constexpr int kMinReported = 3;  // draws 1 and 2
inline constexpr int kFullMatch = 6;    // draw 3 is reported only for this

// Sink must provide `void write(const char* data, std::size_t size)`.
template <class Sink>
class ResultWriter {
public:
    explicit ResultWriter(Sink& sink) : sink_(sink) {}
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // Writes the line of the next ticket, numbered one past the previous one.
    void write_line(PackedCounts counts) {
        if (used_ > kOutputBlock - kLongestLine) flush();
        index_.advance();
        char* out = index_.write(buffer_ + used_);
        // Most tickets report nothing: one test for all three draws.
        if (any_reported(counts)) {
            for (int draw = 1; draw <= kDraws; ++draw) {
                const int matches = match_count(counts, draw);
                if (is_reported(draw, matches)) out = write_entry(out, draw, matches);
            }
        }
        *out++ = '\n';
        used_ = static_cast<std::size_t>(out - buffer_);
    }

    void flush() {
        if (used_ == 0) return;
        sink_.write(buffer_, used_);
        used_ = 0;
    }

private:
    static constexpr std::size_t kLongestLine = DecimalCounter::kWriteBytes + kDraws * 5 + 1;

    // Whether draw 1 or 2 has kMinReported matches or more, or draw 3 has
    // kFullMatch: adding 128 - kMinReported to each of the two low bytes sets
    // its top bit just when it holds at least kMinReported (no count exceeds
    // 36, so nothing carries into the next byte).
    static bool any_reported(PackedCounts counts) {
        constexpr PackedCounts kLowTwoAtLeastMin = (0x80 - kMinReported) * 0x0101u;
        return ((counts & 0xFFFFu) + kLowTwoAtLeastMin) & 0x8080u || match_count(counts, kDraws) == kFullMatch;
    }

    static bool is_reported(int draw, int matches) {
        return draw == kDraws ? matches == kFullMatch : matches >= kMinReported;
    }

    static char* write_entry(char* out, int draw, int matches) {
        *out++ = ' ';
        *out++ = static_cast<char>('0' + draw);
        *out++ = ' ';
        if (matches >= 10) *out++ = static_cast<char>('0' + matches / 10);
        *out++ = static_cast<char>('0' + matches % 10);
        return out;
    }

    Sink& sink_;
    DecimalCounter index_;
    char buffer_[kOutputBlock];
    std::size_t used_ = 0;
};

}  // namespace scorer
