// Runs the scorer's number reader over a text handed out in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "number_reader.hpp"
#include "reference_reads.hpp"

namespace reference {

struct ScorerReads {
    std::vector<std::int32_t> values;  // up to the first failed read
    bool read_after_failure = false;   // a read succeeded after one failed
};

inline ScorerReads scorer_reads(const std::string& text, std::size_t chunk, std::size_t at_most) {
    ChunkedInput input{text, chunk};
    scorer::NumberReader<ChunkedInput> reader(input);
    ScorerReads reads;
    std::int32_t value = 0;
    while (reads.values.size() < at_most && reader.next(value)) reads.values.push_back(value);
    reads.read_after_failure = reads.values.size() < at_most && reader.next(value);
    return reads;
}

}  // namespace reference
