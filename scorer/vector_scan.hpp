// The scorer's fast path, for x86-64 processors with AVX2 and BMI2: tickets
// are read and scored straight out of the input block, 64 bytes at a time.
//
// Each 64-byte chunk is classified with AVX2 compares and byte shuffles into
// two bit masks, digits and white space, and into the value that a number of
// one or two digits ending at each byte would have (ten times the byte
// before, plus this one). Token ends (a byte that is not white space, before
// one that is) come from a shift of the white-space mask, so the bytes
// between numbers are never looked at one by one. Where the chunk holds only
// such small numbers between white space, the usual shape, each draw's
// members among them are found for all 64 bytes at once, by looking the
// values up in the draw's bitmap of 0 to 99 with shuffles; the six ends of a
// ticket are cut off the ends mask by one bit deposit, and its match counts
// are the population counts of its ends among each draw's members. (A value
// that stands twice in a draw counts twice for each of its numbers on a
// ticket: the draw then has a second bitmap, of the values whose count has
// bit 1 set, whose population count counts double. Where more than one
// such bitmap would be needed, each number's counts are looked up instead;
// where bit deposit is slow, the ends are cleared one at a time.) Longer
// numbers and signs are converted on the spot by multiply-adds and counted
// through the draw table's hash, up to the first byte that can belong to no
// number. Everything else (a token that is not a plain 32-bit number, one
// that runs past the chunk, the last bytes of a block, a failed read) is
// left to the careful byte reader, one number at a time, and the chunk loop
// goes on right after it. The careful reader is also the only one that
// refills the block, after the finished lines have been written, so a pipe
// behaves exactly as on the portable path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw_table.hpp"
#include "number_reader.hpp"
#include "result_writer.hpp"

#if (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))) && !defined(_WIN32)
#define TICKET_VECTOR_SCAN 1
#include <immintrin.h>
#endif

namespace scorer {

#ifdef TICKET_VECTOR_SCAN

#define TICKET_VECTOR_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

inline constexpr long kChunk = 64;
inline constexpr unsigned kMaxDigits = 10;

struct Chunk {
    std::uint64_t digits;  // bit i: byte i is '0' to '9'
    std::uint64_t spaces;  // bit i: byte i is blank, \t, \n, \v, \f or \r
    // Byte i, where byte i is a digit: the value of the one- or two-digit
    // number that would end there (its digit, plus ten times the digit
    // before it, if any). Any value at other bytes. Then one spare lane past
    // the chunk, which names no number.
    alignas(32) unsigned char values[kChunk + 1];

    Chunk() { values[kChunk] = DrawTable::kNoSmallValue; }
};

// Classifies the 32 bytes at `p`; `p[-1]` must be readable.
TICKET_VECTOR_TARGET inline void classify32(const char* p, std::uint64_t& digits, std::uint64_t& spaces,
                                            unsigned char* values) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const __m256i zero = _mm256_set1_epi8('0');
    // A digit's value, 10 or more (as an unsigned byte) for any other byte.
    const __m256i units = _mm256_sub_epi8(bytes, zero);
    const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(units, _mm256_set1_epi8(9)), units);
    // White space is the one byte of its low four bits that the table holds
    // (a shuffle gives 0 for bytes of 0x80 and up, which are no white space).
    const __m256i space_of_low_bits = _mm256_setr_epi8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', '\v', '\f',
                                                       '\r', -1, -1, ' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t',
                                                       '\n', '\v', '\f', '\r', -1, -1);
    const __m256i space = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(space_of_low_bits, bytes), bytes);
    // Ten times the digit before, or 0 if that byte is no digit: its value,
    // clamped to 15, looked up in a table of tens.
    const __m256i tens_of = _mm256_setr_epi8(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40,
                                             50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0);
    const __m256i tens = _mm256_shuffle_epi8(
        tens_of, _mm256_min_epu8(_mm256_sub_epi8(before, zero), _mm256_set1_epi8(15)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(values), _mm256_add_epi8(units, tens));
    digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(is_digit));
    spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(space));
}

TICKET_VECTOR_TARGET inline void classify64(const char* p, Chunk& chunk) {
    std::uint64_t low_digits, low_spaces, high_digits, high_spaces;
    classify32(p, low_digits, low_spaces, chunk.values);
    classify32(p + 32, high_digits, high_spaces, chunk.values + 32);
    chunk.digits = low_digits | high_digits << 32;
    chunk.spaces = low_spaces | high_spaces << 32;
}

// Bit i: byte i of the 64 at `p` is `c`.
TICKET_VECTOR_TARGET inline std::uint64_t bytes_equal_to(const char* p, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto low = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), wanted)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), wanted)));
    return low | std::uint64_t{high} << 32;
}

// Bit i: byte i of the 64 at `p` is `sign`, starts a token (the chunk starts
// one) and stands before a digit, so that it belongs to the number after it.
TICKET_VECTOR_TARGET inline std::uint64_t signs_before_digits(const char* p, const Chunk& chunk, char sign) {
    return bytes_equal_to(p, sign) & (chunk.spaces << 1 | 1) & chunk.digits >> 1;
}

inline unsigned lowest_bit(std::uint64_t bits) { return static_cast<unsigned>(__builtin_ctzll(bits)); }
inline unsigned highest_bit(std::uint64_t bits) { return 63u - static_cast<unsigned>(__builtin_clzll(bits)); }

// The value of the `length` (1 to 10) digits that end right before `end`,
// whose 16 bytes before it must be readable: the digits are weighted in
// pairs, fours and eights by multiply-adds instead of one at a time.
TICKET_VECTOR_TARGET __attribute__((always_inline)) inline std::uint64_t digits_value(const char* end, unsigned length) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    // Lanes before the number count as zeros.
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i inside = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(15 - length)));
    const __m128i digits = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), inside);
    const __m128i pairs = _mm_maddubs_epi16(digits, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_setr_epi16(10000, 1, 10000, 1, 0, 0, 0, 0));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint32_t>(_mm_extract_epi32(eights, 1));
    return std::uint64_t{high} * 100000000u + low;
}

// The counts of the number whose digits are [digit_start, last], with the
// sign given; false where it has more than ten digits or lies outside the
// 32-bit range.
TICKET_VECTOR_TARGET __attribute__((always_inline)) inline bool counts_of_digits(
    const char* p, unsigned digit_start, unsigned last, bool negative, const DrawTable& table, PackedCounts& counts) {
    if (last - digit_start >= kMaxDigits) return false;
    const std::uint64_t magnitude = digits_value(p + last + 1, last - digit_start + 1);
    if (magnitude > magnitude_limit(negative)) return false;
    counts = table.counts_of(static_cast<std::int32_t>(signed_value(magnitude, negative)));
    return true;
}

// How the ends of a ticket's numbers are taken off the lowest bits of a
// chunk's ends: `take(ends, n)` returns the lowest `n` bits of `ends` (all of
// them if it has fewer) and clears them there. By clearing the lowest bit n
// times (a chain of dependent steps; with n = kNumbersPerDraw, for a whole
// ticket, it unrolls)...
struct ClearLowestBits {
    TICKET_VECTOR_TARGET __attribute__((always_inline)) static std::uint64_t take(std::uint64_t& ends, int n) {
        std::uint64_t rest = ends;
#pragma GCC unroll 6
        for (int i = 0; i < n; ++i) rest &= rest - 1;
        const std::uint64_t taken = ends ^ rest;
        ends = rest;
        return taken;
    }
};

// ...or at once, by depositing a single bit n - 1 into the ends, which finds
// the nth lowest of them.
struct DepositBit {
    TICKET_VECTOR_TARGET __attribute__((always_inline)) static std::uint64_t take(std::uint64_t& ends, int n) {
        const std::uint64_t nth = _pdep_u64(std::uint64_t{1} << (n - 1), ends);
        // Shifted out at bit 63, or 0 if there is no nth bit: all bits.
        const std::uint64_t taken = ends & ((nth << 1) - 1);
        ends ^= taken;
        return taken;
    }
};

// How the plain numbers of a chunk (one or two digits, so values 0 to 99)
// are counted. By look-up: each number's counts from the draw table, one
// number at a time. Exact for any draws.
class CountsByLookup {
public:
    explicit CountsByLookup(const DrawTable& table) : table_(table) {}
    TICKET_VECTOR_TARGET void prepare(const Chunk&) {}
    // The counts of the numbers that end at the bits of `taken`, fewer than
    // a ticket's: always five steps, those past the last bit looking up the
    // chunk's spare lane (a count of trailing zeros of 0 is 64), as how many
    // there are is as unpredictable as the input.
    TICKET_VECTOR_TARGET __attribute__((always_inline)) PackedCounts counts_of(const Chunk& chunk,
                                                                               std::uint64_t taken) const {
        PackedCounts counts = 0;
#pragma GCC unroll 5
        for (int i = 0; i < kNumbersPerDraw - 1; ++i, taken &= taken - 1)
            counts += table_.counts_of_small(chunk.values[_tzcnt_u64(taken)]);
        return counts;
    }
    // The same for a whole ticket's six ends, unrolled.
    TICKET_VECTOR_TARGET __attribute__((always_inline)) PackedCounts counts_of_ticket(const Chunk& chunk,
                                                                                      std::uint64_t taken) const {
        PackedCounts counts = 0;
#pragma GCC unroll 6
        for (int i = 0; i < kNumbersPerDraw; ++i, taken &= taken - 1)
            counts += table_.counts_of_small(chunk.values[lowest_bit(taken)]);
        return counts;
    }

private:
    const DrawTable& table_;
};

// By bitmap: for each of the table's count planes, the chunk's bytes that
// end a number standing in it, found for all 64 bytes at once by looking
// each value's bit up in the plane's bitmap with byte shuffles; a ticket's
// match counts are then the population counts of its numbers' ends among
// them, each shifted into its place. `kPlanes` is at least the table's count
// of planes; planes past those are empty. Planes 0 to 2, bit 0 of each draw,
// have their places fixed, so that the usual case needs no shift read.
template <std::size_t kPlanes>
class CountsByBitmap {
public:
    TICKET_VECTOR_TARGET explicit CountsByBitmap(const DrawTable& table) {
        for (std::size_t k = 0; k < kPlanes; ++k) {
            DrawTable::CountPlane plane;
            if (k < static_cast<std::size_t>(table.small_plane_count())) plane = table.small_plane(static_cast<int>(k));
            bitmaps_[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane.bitmap)));
            shifts_[k] = plane.shift;
        }
    }
    // Only the bits where a plain number ends are ever looked at.
    TICKET_VECTOR_TARGET __attribute__((always_inline)) void prepare(const Chunk& chunk) {
        std::uint64_t low[kPlanes], high[kPlanes];
        members32(chunk.values, low);
        members32(chunk.values + 32, high);
        for (std::size_t k = 0; k < kPlanes; ++k) members_[k] = low[k] | high[k] << 32;
    }
    TICKET_VECTOR_TARGET __attribute__((always_inline)) PackedCounts counts_of(const Chunk&,
                                                                               std::uint64_t taken) const {
        PackedCounts counts = 0;
        for (std::size_t k = 0; k < kPlanes; ++k) {
            const auto found = static_cast<PackedCounts>(__builtin_popcountll(members_[k] & taken));
            counts += found << (k < kDraws ? 8 * k : shifts_[k]);
        }
        return counts;
    }
    TICKET_VECTOR_TARGET __attribute__((always_inline)) PackedCounts counts_of_ticket(const Chunk& chunk,
                                                                                      std::uint64_t taken) const {
        return counts_of(chunk, taken);
    }

private:
    // Bit i of members[k]: value i, read as a number of one or two digits,
    // stands in plane k. Bytes that hold no such number give any bit.
    TICKET_VECTOR_TARGET __attribute__((always_inline)) void members32(const unsigned char* values,
                                                                       std::uint64_t* members) const {
        const __m256i value = _mm256_load_si256(reinterpret_cast<const __m256i*>(values));
        // The byte of the bitmap (value / 8, below 16 for any value up to
        // 127) and the bit in it (1 << value % 8; the shuffle reads the low
        // four bits of the index, so the table of bits stands there twice).
        const __m256i byte_index = _mm256_and_si256(_mm256_srli_epi16(value, 3), _mm256_set1_epi8(0x0F));
        const __m256i bit = _mm256_shuffle_epi8(
            _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64,
                             -128, 1, 2, 4, 8, 16, 32, 64, -128),
            value);
        for (std::size_t k = 0; k < kPlanes; ++k) {
            const __m256i byte = _mm256_shuffle_epi8(bitmaps_[k], byte_index);
            const __m256i found = _mm256_cmpeq_epi8(_mm256_and_si256(byte, bit), bit);
            members[k] = static_cast<std::uint32_t>(_mm256_movemask_epi8(found));
        }
    }

    __m256i bitmaps_[kPlanes];
    unsigned shifts_[kPlanes];
    std::uint64_t members_[kPlanes] = {};
};

// Reads and scores `remaining` tickets (at least 1) from `reader`, writing
// their lines to `writer`, exactly as the portable loop does.
template <class Counter, class Taker, class Reader, class Sink>
TICKET_VECTOR_TARGET void score_tickets_vector(Reader& reader, const DrawTable& table, ResultWriter<Sink>& writer,
                                               std::int64_t remaining) {
    Counter counter(table);
    PackedCounts counts = 0;
    int numbers = 0;
    using Position = typename ResultWriter<Sink>::Position;
    // Writes the ticket's line; true once it was the last ticket. (Each
    // return after it hands the position back itself: done in here, it
    // costs the signed-number loop registers.)
    auto finish_ticket = [&](Position& at) {
        writer.write_line(at, counts);
        counts = 0;
        numbers = 0;
        return --remaining == 0;
    };
    // Adds one number's counts to the ticket; true once the last ticket is
    // complete.
    auto take = [&](Position& at, PackedCounts number_counts) {
        counts += number_counts;
        return ++numbers == kNumbersPerDraw && finish_ticket(at);
    };
    // The writer's position, declared after the helpers and handed to them,
    // so that no closure holds its address and it can live in registers.
    Position at = writer.position();

    Chunk chunk;
    while (!reader.failed()) {
        const char* const p = reader.position();
        // A chunk needs the byte after it, to tell whether a number at its
        // end is complete.
        if (reader.block_end() - p > kChunk) {
            classify64(p, chunk);
            const std::uint64_t space_after = is_blank_space(static_cast<unsigned char>(p[kChunk]));
            // Token ends: a byte that is not white space, before one that is.
            const std::uint64_t ends = ~chunk.spaces & (chunk.spaces >> 1 | space_after << 63);
            // Where the plain shape first breaks: numbers of one or two
            // digits between white space, maybe after a '+' or leading zeros,
            // whose values the chunk's value lanes hold. A problem is a byte
            // that is neither digit nor white space nor such a '+' (one that
            // starts a token, before a digit), or a digit other than 0 with
            // two more digits after it. The '+' and the zeros are looked for
            // only where the first byte that may be a problem is of either
            // kind: the signed and long numbers of other input gain nothing.
            const std::uint64_t digits = chunk.digits;
            const std::uint64_t long_run = digits & digits >> 1 & digits >> 2;
            const std::uint64_t others = ~(digits | chunk.spaces);
            std::uint64_t problems = others | long_run;
            const char first_problem = problems != 0 ? p[lowest_bit(problems)] : ' ';
            if (first_problem == '+' || first_problem == '0') {
                problems = (others & ~signs_before_digits(p, chunk, '+')) | (long_run & ~bytes_equal_to(p, '0'));
            }
            // The ends before the first problem (all of them if there is
            // none: the lowest bit of 0 is 0, and 0 - 1 has every bit set).
            std::uint64_t plain = ends & ((problems & (0 - problems)) - 1);
            const char* taken = p;
            if (plain != 0) {
                taken = p + highest_bit(plain) + 1;
                counter.prepare(chunk);
                // Whole tickets first, so that the count of numbers is
                // looked at once a ticket rather than once a number.
                int available = __builtin_popcountll(plain);
                for (int needed = kNumbersPerDraw - numbers; available >= needed; needed = kNumbersPerDraw) {
                    // Most tickets lie in one chunk; a constant six lets that
                    // case unroll.
                    std::uint64_t ticket;
                    if (needed == kNumbersPerDraw) {
                        ticket = Taker::take(plain, kNumbersPerDraw);
                        counts += counter.counts_of_ticket(chunk, ticket);
                    } else {
                        ticket = Taker::take(plain, needed);
                        counts += counter.counts_of(chunk, ticket);
                    }
                    available -= needed;
                    if (finish_ticket(at)) {
                        reader.skip_to(p + highest_bit(ticket) + 1);
                        writer.set_position(at);
                        return;
                    }
                }
                counts += counter.counts_of(chunk, plain);
                numbers += available;
            } else if (problems != 0) {
                // Tokens of any other shape, up to the last problem of the
                // chunk; the first that is not a plain 32-bit number goes to
                // the careful reader. The chunk starts right after a number or
                // on white space, so a byte 0 that is not white space starts a
                // token.
                const unsigned last_problem = highest_bit(problems);
                // A sign belongs to a number where it starts a token and a
                // digit follows; any other byte that is neither digit nor
                // white space is stray, and the loop reads only the tokens
                // that end before the first stray byte. Each of those is one
                // run of digits with maybe a sign in front, so the runs'
                // starts pair up with the token ends.
                const std::uint64_t minus = signs_before_digits(p, chunk, '-');
                const std::uint64_t stray = others & ~(minus | signs_before_digits(p, chunk, '+'));
                std::uint64_t token_ends = ends & ((stray & (0 - stray)) - 1);
                std::uint64_t digit_starts = digits & ~(digits << 1);
                while (token_ends != 0) {
                    const unsigned digit_start = lowest_bit(digit_starts);
                    const unsigned last = lowest_bit(token_ends);
                    digit_starts &= digit_starts - 1;
                    token_ends &= token_ends - 1;
                    const bool negative = (minus << 1) >> digit_start & 1;
                    PackedCounts number_counts;
                    if (!counts_of_digits(p, digit_start, last, negative, table, number_counts)) break;
                    taken = p + last + 1;
                    if (take(at, number_counts)) {
                        reader.skip_to(taken);
                        writer.set_position(at);
                        return;
                    }
                    if (last >= last_problem) break;
                }
            }
            if (taken == p) {
                // Nothing taken: skip the white space the chunk starts with.
                taken = p + (chunk.spaces == ~std::uint64_t{0} ? kChunk : lowest_bit(~chunk.spaces));
            }
            if (taken != p) {
                reader.skip_to(taken);
                continue;
            }
        }
        // The careful reader takes one number: near the block's end, or a
        // token the chunk loop does not read. It may refill the block, which
        // writes out the finished lines, so the writer has its position back
        // meanwhile.
        std::int32_t value;
        writer.set_position(at);
        const bool read = reader.next(value);
        at = writer.position();
        if (take(at, read ? table.counts_of(value) : 0)) {
            writer.set_position(at);
            return;
        }
    }
    // After a failed read: the current ticket's line with what it had, then
    // lines that hold just the index.
    for (; remaining > 0; --remaining) {
        writer.write_line(at, counts);
        counts = 0;
    }
    writer.set_position(at);
}

#endif

}  // namespace scorer
