// The report line of one compared pair:
//   N) "OUTPUT"  "SOLUTION"[ ***]\n
// with both texts as read (at most 49 bytes each, nothing escaped) and the
// mark when the lines do not agree.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "line_compare.hpp"

namespace checker {

inline constexpr char kAfterNumber[] = ") \"";
inline constexpr char kBetweenTexts[] = "\"  \"";
inline constexpr char kAfterTexts[] = "\"";
inline constexpr char kMismatchMark[] = " ***";
inline constexpr std::size_t kReportMax = 20 + 2 * kShownMax + 16;

// The score line and the verdict line that end a completed report, exactly
// as written (the verdicts' trailing blank, and "Wrogn", included).
inline constexpr char kCorrect[] = "Correct solution \n";
inline constexpr char kWrong[] = "Wrogn output \n";
inline constexpr char kFullScore[] = "10\n";
inline constexpr char kNoScore[] = "0\n";

inline char* append(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

template <std::size_t N>
char* append(char* out, const char (&text)[N]) {
    return append(out, text, N - 1);
}

// Writes the report line into `out`, which holds kReportMax bytes, and
// returns its length.
inline std::size_t format_report(char* out, std::int64_t line_number, const ShownText& output_text,
                                 const ShownText& solution_text, bool agree) {
    char* const start = out;
    out = std::to_chars(out, out + 20, line_number).ptr;
    out = append(out, kAfterNumber);
    out = append(out, output_text.bytes, static_cast<std::size_t>(output_text.length));
    out = append(out, kBetweenTexts);
    out = append(out, solution_text.bytes, static_cast<std::size_t>(solution_text.length));
    out = append(out, kAfterTexts);
    if (!agree) out = append(out, kMismatchMark);
    *out++ = '\n';
    return static_cast<std::size_t>(out - start);
}

}  // namespace checker
