// Any byte string: the scorer's reader gives the same values as `>> int`
// and fails at the same read, however the bytes are split into blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reference_reads.hpp"
#include "scorer_reads.hpp"

constexpr std::size_t kMaxReads = 4096;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the block size, the rest is the text.
    const std::size_t chunk = 1 + data[0] % 16;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto expected = reference::reads(text, kMaxReads);
    for (std::size_t block : {chunk, scorer::kInputBlock}) {
        const auto reads = reference::scorer_reads(text, block, kMaxReads);
        if (reads.values != expected || reads.read_after_failure) std::abort();
    }
    return 0;
}
