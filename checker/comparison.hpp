// The loop over line numbers: one report line per compared pair, written as
// soon as the pair is complete, and the outcome of the whole comparison.
#pragma once

#include <cstdint>

#include "line_compare.hpp"
#include "line_source.hpp"
#include "report.hpp"

namespace checker {

enum class Outcome { kAllAgree, kSomeDiffer, kOutputUnreadable, kSolutionUnreadable };

// Compares lines `first_line` to `count` of the two files (a real run starts
// at 1; a test may start near the end of a huge count). Sink must provide
// `void write(const char* data, std::size_t size)`, called once per report
// line. A read error stops the comparison before the pair it broke is
// reported; the output file is asked first, as it is read first.
template <class Sink>
Outcome compare_lines(LineSource& output, LineSource& solution, std::int64_t first_line, std::int32_t count,
                      Sink& sink) {
    ShownText output_text;
    ShownText solution_text;
    char report[kReportMax];
    bool all_agree = true;
    // A line number wider than the count, so that 2147483647 ends the loop.
    for (std::int64_t line = first_line; line <= count; ++line) {
        const Rest rest = line == count ? Rest::kOnlyShown : Rest::kToLineEnd;
        const bool agree = next_lines_agree(output, solution, output_text, solution_text, rest);
        if (output.read_error() != 0) return Outcome::kOutputUnreadable;
        if (solution.read_error() != 0) return Outcome::kSolutionUnreadable;
        all_agree = all_agree && agree;
        sink.write(report, format_report(report, line, output_text, solution_text, agree));
    }
    return all_agree ? Outcome::kAllAgree : Outcome::kSomeDiffer;
}

}  // namespace checker
