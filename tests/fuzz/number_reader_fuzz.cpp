// Any byte string: the scorer's reader gives the same values as `>> int`
// and fails at the same read, however the bytes are split into blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "number_reader.hpp"
#include "reference_reads.hpp"

namespace {

constexpr std::size_t kMaxReads = 4096;

std::vector<std::int32_t> scorer_reads(const std::string& text, std::size_t chunk) {
    reference::ChunkedInput input{text, chunk};
    scorer::NumberReader<reference::ChunkedInput> reader(input);
    std::vector<std::int32_t> values;
    std::int32_t value = 0;
    while (values.size() < kMaxReads && reader.next(value)) values.push_back(value);
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the block size, the rest is the text.
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto expected = reference::reads(text, kMaxReads);
    if (scorer_reads(text, chunk) != expected) std::abort();
    if (scorer_reads(text, scorer::kInputBlock) != expected) std::abort();
    return 0;
}
