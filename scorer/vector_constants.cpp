/*
 * Fills a table of 32-byte vectors byte by byte at compile time, so the vector code can load each
 * one from aligned memory.
 */
#include "vector_constants.hpp"

namespace scorer {

#ifdef TICKET_VECTOR_SCAN

namespace {

// `value`'s `width` bytes (little-endian, as x86 lays lanes out), over and
// over.
constexpr Vector32 repeated(std::uint32_t value, int width) {
    Vector32 vector{};
    // With 0x010A and width 2 the bytes run 10, 1, 10, 1; a width above 4 would shift by 32 or
    // more, which is undefined.
    for (int i = 0; i < 32; ++i) vector.bytes[i] = static_cast<std::uint8_t>(value >> (8 * (i % width)));
    return vector;
}

// Eight 32-bit lanes.
constexpr Vector32 lanes(const std::uint32_t (&values)[8]) {
    Vector32 vector{};
    for (int i = 0; i < 32; ++i) vector.bytes[i] = static_cast<std::uint8_t>(values[i / 4] >> (8 * (i % 4)));
    return vector;
}

}  // namespace

// Entries match the struct's members by position alone. The header's extern declaration gives this
// constexpr object external linkage; without it, other files could not link to it.
constexpr VectorConstants kVectorConstants = {
    repeated('0', 1),
    repeated(9, 1),
    repeated(15, 1),
    repeated(0x0F, 1),
    repeated('+', 1),
    repeated('-', 1),
    repeated(0x010A, 2),
    repeated(0x00010064, 4),
    repeated(0x00012710, 4),
    repeated(100000000, 4),
    repeated(2147483647, 4),
    repeated(21, 4),
    lanes({1, 2, 4, 8, 16, 32, 64, 128}),
    lanes({0, 4, 1, 5, 2, 6, 3, 7}),
};

#endif

}  // namespace scorer
