// What the judge prints: the limits line, the table of verdicts with a
// reason under each case that is not correct, the total line; and the same
// results as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "meta.hpp"
#include "options.hpp"
#include "verdicts.hpp"

namespace judge {

struct Row {
    std::string shown;  // the case's name, printable
    Outcome outcome;
};

// The limits in words. `whole_run` is what the run's groups held; `user`
// the caller's name, `root` whether the caller is root.
std::string limits_line(const Options& options, const runner::WholeRunLimits& whole_run, const std::string& user,
                        bool root);

std::string header_line();

// The case's row and, for a case that is not correct, its reason line.
std::string row_lines(const Row& row);

// The total of the scores, the slowest case and the peak memory.
std::string total_line(const std::vector<Row>& rows);

// The results as one JSON object.
std::string json_text(const std::string& results, const std::vector<Row>& rows, int exit_status);

// Text as a JSON string, quotes included.
std::string json_string(const std::string& text);

}  // namespace judge
