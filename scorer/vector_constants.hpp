// The vector path's constant vectors, each a value repeated across 256 bits.
// They are defined in a file of their own, out of the sight of the code that
// uses them, so that the compiler reads each from memory as an instruction's
// operand: a repeated value it knows, it builds in a register instead (three
// instructions for a byte), and builds again each time round a loop that has
// no register to keep it in, which the chunk loop has not.
#pragma once

#include <cstdint>

#include "always_inline.hpp"
#include "vector_target.hpp"

namespace scorer {

#ifdef TICKET_VECTOR_SCAN

struct alignas(32) Vector32 {
    std::uint8_t bytes[32];
};

struct VectorConstants {
    // Bytes.
    Vector32 zeros;        // '0'
    Vector32 nines;        // 9
    Vector32 fifteens;     // 15
    Vector32 low_nibbles;  // 0x0F
    Vector32 plus;         // '+'
    Vector32 minus;        // '-'
    // Weights of the multiply-adds: bytes 10, 1; 16-bit 100, 1; 16-bit
    // 10000, 1; 32-bit 10^8.
    Vector32 tens_and_units;
    Vector32 hundreds_and_units;
    Vector32 ten_thousands_and_units;
    Vector32 low_part_weight;
    // 32-bit lanes.
    Vector32 largest_positive;   // 2^31 - 1
    Vector32 highest_high_part;  // 21
    Vector32 lane_bits;          // lane k: 1 << k
    Vector32 in_order;           // the lane permutation 0 4 1 5 2 6 3 7
};

extern const VectorConstants kVectorConstants;

TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i load(const Vector32& constant) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(constant.bytes));
}

#endif

}  // namespace scorer
