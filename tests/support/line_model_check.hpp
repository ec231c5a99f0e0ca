// The checker's streaming comparison run against the whole-line model on one
// pair of files, for the unit tests and the fuzz target alike: each of the
// first `count` pairs must get the model's verdict and show the first bytes
// of both lines as they stand. The last pair may stop reading once it is
// known to differ, as a real run's does.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "byte_sources.hpp"
#include "line_compare.hpp"
#include "line_model.hpp"

namespace reference {

// What went wrong first, or an empty text when every pair agreed with the
// model.
inline std::string first_departure_from_model(const std::string& output_bytes, const std::string& solution_bytes,
                                              std::size_t count,
                                              std::size_t chunk = StringSource::kAsMuchAsAsked) {
    const auto output_model = lines_of(output_bytes);
    const auto solution_model = lines_of(solution_bytes);
    StringSource output_file(output_bytes, chunk);
    StringSource solution_file(solution_bytes, chunk);
    auto output = std::make_unique<checker::LineSource>(output_file);
    auto solution = std::make_unique<checker::LineSource>(solution_file);
    checker::ShownText output_text;
    checker::ShownText solution_text;
    const auto shown = [](const checker::ShownText& text) {
        return std::string(text.bytes, static_cast<std::size_t>(text.length));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string want_output = line_at(output_model, i);
        const std::string want_solution = line_at(solution_model, i);
        const auto rest = i + 1 == count ? checker::Rest::kOnlyShown : checker::Rest::kToLineEnd;
        const bool agree = checker::next_lines_agree(*output, *solution, output_text, solution_text, rest);
        const std::string where = "line " + std::to_string(i + 1) + " in chunks of " + std::to_string(chunk);
        if (agree != lines_agree(want_output, want_solution)) return where + ": the verdict differs from the model's";
        if (shown(output_text) != want_output.substr(0, checker::kShownMax))
            return where + ": shows \"" + shown(output_text) + "\" of the output line";
        if (shown(solution_text) != want_solution.substr(0, checker::kShownMax))
            return where + ": shows \"" + shown(solution_text) + "\" of the solution line";
    }
    return "";
}

}  // namespace reference
