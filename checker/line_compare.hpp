// Compares the next line of the output file with the next line of the
// solution file. Two lines agree when they are equal byte for byte once the
// blanks (0x20) at their ends are removed; every byte counts, however long
// the line. Only the first bytes of each line are kept, for the report.
#pragma once

#include <algorithm>
#include <cstring>

#include "line_source.hpp"

namespace checker {

inline constexpr int kShownMax = 49;

// The first bytes of a line, exactly as read, as the report shows them.
struct ShownText {
    char bytes[kShownMax];
    int length = 0;

    void keep(int c) {
        if (c != kLineEnd && length < kShownMax) bytes[length++] = static_cast<char>(c);
    }
    bool full() const { return length == kShownMax; }
};

// Past the shown bytes of both lines, takes the longest run that both
// sources have in hand, agree on, and that holds no line feed or carriage
// return, 4 KiB at a time: a line of a gigabyte is compared at the speed of
// memcmp, and no byte is looked at more than a few times. The bytes after
// the run are left to the byte-at-a-time loop.
inline void take_common_run(LineSource& output, LineSource& solution) {
    constexpr std::size_t kStep = 4096;
    for (;;) {
        const std::size_t step = std::min({output.in_hand_count(), solution.in_hand_count(), kStep});
        const unsigned char* a = output.in_hand();
        const unsigned char* b = solution.in_hand();
        // Up to the output's first line feed or carriage return: where the
        // two agree, those are the solution's as well.
        std::size_t n = step;
        if (const void* cr = std::memchr(a, '\r', n)) n = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - a);
        if (const void* lf = std::memchr(a, '\n', n)) n = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - a);
        const std::size_t same =
            std::memcmp(a, b, n) == 0 ? n : static_cast<std::size_t>(std::mismatch(a, a + n, b).first - a);
        output.take(same);
        solution.take(same);
        if (step == 0 || same < step) return;
    }
}

// What of a line must be read once its pair is known to differ: all of it,
// to reach the next line, or, on the last line compared, only what is shown.
enum class Rest { kToLineEnd, kOnlyShown };

// Reads the rest of a line whose byte `c` was just read and kept; returns
// whether `c` and everything after it were blanks. With Rest::kOnlyShown,
// reading stops as soon as the pair is known to differ (`differs`, or a byte
// here that is not a blank) and every shown byte is in hand: on a pipe the
// bytes after them may never come.
inline bool rest_is_blank(LineSource& source, int c, ShownText& shown, Rest rest, bool differs) {
    bool blank = true;
    while (c != kLineEnd) {
        blank = blank && c == ' ';
        if ((differs || !blank) && shown.full()) {
            // Known to differ, with every shown byte in hand: the last line
            // stops here, any other is passed to its end without a look.
            if (rest == Rest::kToLineEnd) source.skip_rest_of_line();
            break;
        }
        c = source.next_in_line();
        shown.keep(c);
    }
    return blank;
}

// Reads one line from each file, in step, into `output_text` and
// `solution_text`, and returns whether they agree. Past their common start,
// the trimmed lines are equal exactly when both rests are blanks only, so
// neither line need be held whole. After a read error the verdict means
// nothing; the caller asks the sources for their errors.
inline bool next_lines_agree(LineSource& output, LineSource& solution, ShownText& output_text,
                             ShownText& solution_text, Rest rest = Rest::kToLineEnd) {
    output_text.length = 0;
    solution_text.length = 0;
    int a;
    int b;
    do {
        if (output_text.full() && solution_text.full()) take_common_run(output, solution);
        a = output.next_in_line();
        b = solution.next_in_line();
        output_text.keep(a);
        solution_text.keep(b);
    } while (a == b && a != kLineEnd);
    if (a == b) return true;
    if (output.read_error() != 0 || solution.read_error() != 0) return false;
    const bool output_rest_blank = rest_is_blank(output, a, output_text, rest, false);
    const bool solution_rest_blank = rest_is_blank(solution, b, solution_text, rest, !output_rest_blank);
    return output_rest_blank && solution_rest_blank;
}

}  // namespace checker
