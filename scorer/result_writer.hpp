// Buffers result lines ("INDEX[ D M]...\n") and hands them to a sink in
// large blocks. The index is counted up as decimal text, which costs far
// less than converting a binary number for every line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "always_inline.hpp"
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
    // The first line written is numbered one past `last_index`.
    explicit ResultWriter(Sink& sink, std::uint32_t last_index = 0) : sink_(sink), index_(last_index) {}
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // Where the next line goes and the index it gets. A loop that writes
    // many lines keeps its own copy, which the compiler can hold in
    // registers (a store of text changes no local variable, while it might
    // change the writer's own fields), and hands it back before anything
    // else writes or flushes.
    struct Position {
        char* out;
        DecimalCounter index;
    };
    Position position() { return {buffer_ + used_, index_}; }
    void set_position(const Position& at) {
        used_ = static_cast<std::size_t>(at.out - buffer_);
        index_ = at.index;
    }

    // Writes the line of the next ticket, numbered one past the previous one.
    void write_line(PackedCounts counts) {
        if (used_ > kOutputBlock - kLongestLine) flush();
        used_ = static_cast<std::size_t>(write_text(buffer_ + used_, index_, counts) - buffer_);
    }

    // The same at a loop's own position.
    SCORER_ALWAYS_INLINE void write_line(Position& at, PackedCounts counts) {
        make_room(at, 1);
        write_line_in_room(at, counts);
    }

    // A loop that writes several lines a step can instead make room for
    // them before its steps, and then write them in the room: its steps
    // then call no function (the flush), so their values stay in registers
    // rather than being saved around the call. `room_for(lines)` is the
    // last position where `lines` lines fit.
    const char* room_for(int lines) const {
        return buffer_ + (kOutputBlock - static_cast<std::size_t>(lines) * kLongestLine);
    }
    SCORER_ALWAYS_INLINE void make_room(Position& at, int lines) {
        if (at.out > room_for(lines)) {
            set_position(at);
            flush();
            at = position();
        }
    }
    SCORER_ALWAYS_INLINE void write_line_in_room(Position& at, PackedCounts counts) {
        at.out = write_text(at.out, at.index, counts);
    }

    void flush() {
        if (used_ == 0) return;
        sink_.write(buffer_, used_);
        used_ = 0;
    }

private:
    static constexpr std::size_t kLongestLine = DecimalCounter::kWriteBytes + kDraws * 5 + 1;

    // Whether any draw may be reported: draw 1 or 2 has kMinReported matches
    // or more, or draw 3 has kFullMatch or more (only kFullMatch itself is
    // reported, but more than that takes repeated numbers, which are rare
    // enough to be sorted out by the entries' own test). Adding 128 minus the
    // least to each byte sets its top bit just when it holds at least that
    // (no count exceeds 36, so nothing carries into the next byte): one test
    // for all three draws.
    static bool any_reported(PackedCounts counts) {
        static_assert(kDraws == 3, "one byte each for draws 1 to 3");
        constexpr PackedCounts kAtLeastLeast = (0x80 - kMinReported) * 0x0101u + ((0x80u - kFullMatch) << 16);
        return (counts + kAtLeastLeast) & 0x808080u;
    }

    // Writes the line at `out`, numbered one past `index`, and returns its
    // end.
    static char* write_text(char* out, DecimalCounter& index, PackedCounts counts) {
        index.advance();
        out = index.write(out);
        // Most tickets report nothing.
        if (any_reported(counts)) {
            for (int draw = 1; draw <= kDraws; ++draw) {
                const int matches = match_count(counts, draw);
                if (is_reported(draw, matches)) out = write_entry(out, draw, matches);
            }
        }
        *out++ = '\n';
        return out;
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
