// Any pair of byte strings as output and solution files: each pair's verdict
// equals the whole-line model's, and the report shows each line's first 49
// bytes as they stand.
//
// Input layout: a count byte, then the output file, the separator, and the
// solution file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "line_compare.hpp"
#include "line_model.hpp"

namespace {

constexpr char kSeparator[] = "\n--solution--\n";

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePtr file_holding(std::string& bytes) {
    // fmemopen refuses an empty buffer on some C libraries; a file of zero
    // bytes is then an empty temporary file.
    if (bytes.empty()) return FilePtr(std::tmpfile(), &std::fclose);
    return FilePtr(fmemopen(bytes.data(), bytes.size(), "rb"), &std::fclose);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t count = data[0] % 32;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = rest.find(kSeparator);
    std::string output_bytes = rest.substr(0, split);
    std::string solution_bytes =
        split == std::string::npos ? std::string() : rest.substr(split + sizeof kSeparator - 1);

    const auto output_lines = reference::lines_of(output_bytes);
    const auto solution_lines = reference::lines_of(solution_bytes);
    FilePtr output_file = file_holding(output_bytes);
    FilePtr solution_file = file_holding(solution_bytes);
    if (!output_file || !solution_file) std::abort();
    auto output = std::make_unique<checker::LineSource>(output_file.get());
    auto solution = std::make_unique<checker::LineSource>(solution_file.get());
    checker::ShownText output_text;
    checker::ShownText solution_text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string want_output = reference::line_at(output_lines, i);
        const std::string want_solution = reference::line_at(solution_lines, i);
        const bool agree = checker::next_lines_agree(*output, *solution, output_text, solution_text);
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
