// Any pair of byte strings as output and solution files: each pair's verdict
// equals the whole-line model's, and the report shows each line's first 49
// bytes as they stand.
//
// Input layout: a count byte, a chunk-size byte, then the output file, the
// separator, and the solution file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "byte_sources.hpp"
#include "line_compare.hpp"
#include "line_model.hpp"

namespace {

constexpr char kSeparator[] = "\n--solution--\n";

// Chunks of 1 to 64 bytes, or whole blocks, so that line ends, CR LF pairs and
// long lines straddle reads.
std::size_t chunk_of(std::uint8_t selector) {
    return selector == 0 ? reference::StringSource::kAsMuchAsAsked : selector;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t count = data[0] % 32;
    const std::size_t chunk = chunk_of(static_cast<std::uint8_t>(data[1] % 65));
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t split = rest.find(kSeparator);
    std::string output_bytes = rest.substr(0, split);
    std::string solution_bytes =
        split == std::string::npos ? std::string() : rest.substr(split + sizeof kSeparator - 1);

    const auto output_lines = reference::lines_of(output_bytes);
    const auto solution_lines = reference::lines_of(solution_bytes);
    reference::StringSource output_bytes_source(output_bytes, chunk);
    reference::StringSource solution_bytes_source(solution_bytes, chunk);
    auto output = std::make_unique<checker::LineSource>(output_bytes_source);
    auto solution = std::make_unique<checker::LineSource>(solution_bytes_source);
    checker::ShownText output_text;
    checker::ShownText solution_text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string want_output = reference::line_at(output_lines, i);
        const std::string want_solution = reference::line_at(solution_lines, i);
        // The last line may stop reading once it is known to differ.
        const auto last = i + 1 == count ? checker::Rest::kOnlyShown : checker::Rest::kToLineEnd;
        const bool agree = checker::next_lines_agree(*output, *solution, output_text, solution_text, last);
        if (agree != reference::lines_agree(want_output, want_solution)) std::abort();
        if (std::string(output_text.bytes, static_cast<std::size_t>(output_text.length)) !=
            want_output.substr(0, checker::kShownMax))
            std::abort();
        if (std::string(solution_text.bytes, static_cast<std::size_t>(solution_text.length)) !=
            want_solution.substr(0, checker::kShownMax))
            std::abort();
    }
    return 0;
}
