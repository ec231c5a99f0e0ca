// Any pair of byte strings as output and solution files: each pair's verdict
// equals the whole-line model's, and the report shows each line's first 49
// bytes as they stand.
//
// Input layout: a count byte, a chunk-size byte, then the output file, the
// separator, and the solution file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "byte_sources.hpp"
#include "line_compare.hpp"
#include "line_model_check.hpp"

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

    if (!reference::first_departure_from_model(output_bytes, solution_bytes, count, chunk).empty()) std::abort();
    return 0;
}
