// Signed and long numbers, eight at a time: how the vector path reads the
// chunks where the plain shape breaks, such as random 32-bit values.
//
// A number's digits are the low four bits of the 16 bytes that end at its
// last digit, with the lanes before its first digit cleared by a mask chosen
// by its length (ten digits at most; longer runs are left to the careful
// reader). Two numbers share a 256-bit vector, one in each half, so that
// multiply-adds weight the digits of eight numbers at once: in pairs, then
// in fours, then into each number's high part (its digits above the last
// eight, at most two) and low part (the last eight):
//
//   digits     [n0 | n4]  [n1 | n5]  [n2 | n6]  [n3 | n7]   16 lanes a number
//   fours      the same, four groups of four digits a number
//   pairs      [n0 n1 | n4 n5]  [n2 n3 | n6 n7]             (high, low) each
//   high, low  [n0 n1 n2 n3 | n4 n5 n6 n7]                  one lane a number
//
// A number fits in 32 bits where its high part is at most 21 and its
// magnitude, high * 10^8 + low (below 2^32 then), is at most 2^31 - 1, or
// 2^31 after a minus; the minus signs come in as a bit mask, a bit a number.
// The counts of all eight values are then found at once, each value
// compared with the draw value of its slot in a small hash held in vector
// registers (see DrawVectors), rather than by a look-up in memory a number.
#pragma once

#include <cstdint>

#include "always_inline.hpp"
#include "draw_table.hpp"
#include "vector_constants.hpp"
#include "vector_target.hpp"

namespace scorer {

#ifdef TICKET_VECTOR_SCAN

inline constexpr int kWideLanes = 8;
inline constexpr unsigned kMaxDigits = 10;
inline constexpr int kWindowBytes = 16;

// Bit i: bytes i to i + 10 are all digits, so a number there has more
// digits than a lane takes.
inline std::uint64_t eleven_digit_runs(std::uint64_t digits) {
    const std::uint64_t two = digits & digits >> 1;
    const std::uint64_t four = two & two >> 2;
    const std::uint64_t eight = four & four >> 4;
    return eight & two >> 8 & digits >> 10;
}

// Sixteen zeros, then 128 bytes of all ones: the 16 bytes from `distance`
// on (0 to 128) keep the last `distance` lanes, and clear the others.
inline constexpr int kLongestDistance = 128;
struct LastLanesTable {
    alignas(64) unsigned char bytes[kWindowBytes + kLongestDistance];
    constexpr LastLanesTable() : bytes() {
        for (int i = kWindowBytes; i < kWindowBytes + kLongestDistance; ++i) bytes[i] = 0xFF;
    }
};
inline constexpr LastLanesTable kLastLanes;

// The digits of two numbers, whose last digits are at `first_end` and
// `second_end`, in the two halves of one vector; the number before the first
// ends at `previous_end`. A number's digits are the digit bytes of the 16
// that end at its end, after the end of the number before it (at most
// kLongestDistance before): the bytes between two numbers are white space
// and maybe a sign, which the saturating subtraction of '0' takes to 0, as
// it takes each digit to its value. The 16 bytes before each end must be
// readable.
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i two_numbers_digits(const char* previous_end, const char* first_end,
                                                                     const char* second_end) {
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(second_end + 1 - kWindowBytes),
                                              reinterpret_cast<const __m128i*>(first_end + 1 - kWindowBytes));
    const __m256i keep =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(kLastLanes.bytes + (second_end - first_end)),
                            reinterpret_cast<const __m128i*>(kLastLanes.bytes + (first_end - previous_end)));
    return _mm256_and_si256(_mm256_subs_epu8(bytes, load(kVectorConstants.zeros)), keep);
}

// Each group of four digits' value, in a 32-bit lane of its own.
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i groups_of_four(__m256i digits) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(digits, load(kVectorConstants.tens_and_units)),
                             load(kVectorConstants.hundreds_and_units));
}

// The (high, low) parts of two vectors' numbers: in each half, lanes 0 and
// 1 from `a`'s number, lanes 2 and 3 from `b`'s.
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i high_and_low_parts(__m256i a_fours, __m256i b_fours) {
    return _mm256_madd_epi16(_mm256_packus_epi32(a_fours, b_fours), load(kVectorConstants.ten_thousands_and_units));
}

// Lanes 0, 2 (`kHigh`) or 1, 3 (`kLow`) of each half of `a`, then those of `b`.
enum class Part { kHigh = 0b10'00'10'00, kLow = 0b11'01'11'01 };
template <Part kPart>
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i parts(__m256i a, __m256i b) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), static_cast<int>(kPart)));
}

struct WideValues {
    __m256i values;  // lane k: the kth number's value
    unsigned fits;   // bit k: that number lies in the 32-bit range
};

// The values of the eight numbers whose last digits are at `ends`, one after
// the other from the end of the one before them, `previous_end`; bit k of
// `negatives` tells whether the kth has a minus.
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE WideValues wide_values(const char* previous_end, const char* const* ends,
                                                                 std::uint64_t negatives) {
    const __m256i n0_n1 = groups_of_four(two_numbers_digits(previous_end, ends[0], ends[1]));
    const __m256i n2_n3 = groups_of_four(two_numbers_digits(ends[1], ends[2], ends[3]));
    const __m256i n4_n5 = groups_of_four(two_numbers_digits(ends[3], ends[4], ends[5]));
    const __m256i n6_n7 = groups_of_four(two_numbers_digits(ends[5], ends[6], ends[7]));
    // Lanes n0 n2 | n1 n3, and n4 n6 | n5 n7: the parts come out in the
    // order 0 2 4 6 | 1 3 5 7, which one permutation puts right.
    const __m256i first = high_and_low_parts(n0_n1, n2_n3);
    const __m256i second = high_and_low_parts(n4_n5, n6_n7);
    const __m256i in_order = load(kVectorConstants.in_order);
    const __m256i high = _mm256_permutevar8x32_epi32(parts<Part::kHigh>(first, second), in_order);
    const __m256i low = _mm256_permutevar8x32_epi32(parts<Part::kLow>(first, second), in_order);
    const __m256i magnitude = _mm256_add_epi32(_mm256_mullo_epi32(high, load(kVectorConstants.low_part_weight)), low);
    const __m256i lane_bits = load(kVectorConstants.lane_bits);
    const auto sign_bits = static_cast<std::int32_t>(negatives & 0xFF);
    // All ones in the lanes of negative numbers, which also raises their
    // limit by one.
    const __m256i minus = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(sign_bits), lane_bits), lane_bits);
    const __m256i limit = _mm256_sub_epi32(load(kVectorConstants.largest_positive), minus);
    const __m256i within_limit = _mm256_cmpeq_epi32(_mm256_max_epu32(magnitude, limit), limit);
    const __m256i fits = _mm256_andnot_si256(_mm256_cmpgt_epi32(high, load(kVectorConstants.highest_high_part)), within_limit);
    WideValues wide;
    wide.values = _mm256_sub_epi32(_mm256_xor_si256(magnitude, minus), minus);
    wide.fits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fits)));
    return wide;
}

// The counts of eight numbers at once, found among the draws' distinct
// values. These stand in a table of 32 slots, a value's slot being the top
// five bits of its product with a multiplier under which no two share one
// (tried in the draw table's fixed sequence); an empty slot holds counts of
// 0. A number's counts are then its slot's where the slot's value equals it,
// the slots picked out of four vectors of eight by lane permutations: a few
// steps for all eight, where comparing them with each of up to 18 values
// takes two steps a value. Without such a multiplier (rare: one in about 400
// works for 18 random values, and 4096 are tried), the numbers are compared
// with every distinct value, the first repeated where there are fewer than
// kDistinctMax (a number equal to it takes the same counts again).
class DrawVectors {
public:
    TICKET_VECTOR_TARGET explicit DrawVectors(const DrawTable& table, int max_tries = kHashTries) {
        for (int i = 0; i < kDistinctMax; ++i) {
            const int from = i < table.distinct_count() ? i : 0;
            values_[i] = _mm256_set1_epi32(table.distinct_value(from));
            counts_[i] = _mm256_set1_epi32(static_cast<std::int32_t>(table.distinct_counts(from)));
        }
        hashed_ = find_multiplier(
            max_tries, [this, &table](std::uint32_t multiplier) { return try_multiplier(table, multiplier); });
    }

    bool hashed() const { return hashed_; }

    // Each lane's counts: those of the distinct value it equals, or 0.
    TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i counts_of(__m256i values) const {
        return hashed_ ? counts_by_slot(values) : counts_by_compare(values);
    }

private:
    static constexpr int kSlotBits = 5;
    static constexpr int kSlots = 1 << kSlotBits;
    static constexpr int kLanes = 8;

    static unsigned slot_of(std::int32_t value, std::uint32_t multiplier) {
        return (static_cast<std::uint32_t>(value) * multiplier) >> (32 - kSlotBits);
    }

    TICKET_VECTOR_TARGET bool try_multiplier(const DrawTable& table, std::uint32_t multiplier) {
        std::uint32_t used = 0;
        for (int i = 0; i < table.distinct_count(); ++i) {
            const std::uint32_t slot = std::uint32_t{1} << slot_of(table.distinct_value(i), multiplier);
            if (used & slot) return false;
            used |= slot;
        }
        alignas(32) std::int32_t slot_values[kSlots] = {};
        alignas(32) std::int32_t slot_counts[kSlots] = {};
        for (int i = 0; i < table.distinct_count(); ++i) {
            const unsigned slot = slot_of(table.distinct_value(i), multiplier);
            slot_values[slot] = table.distinct_value(i);
            slot_counts[slot] = static_cast<std::int32_t>(table.distinct_counts(i));
        }
        for (int k = 0; k < kSlots / kLanes; ++k) {
            slot_values_[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(slot_values + kLanes * k));
            slot_counts_[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(slot_counts + kLanes * k));
        }
        multiplier_ = _mm256_set1_epi32(static_cast<std::int32_t>(multiplier));
        return true;
    }

    // Slot s of the table in `quarters` for each lane, given the lanes'
    // slots' low three bits in `index` and their bits 3 and 4 as the sign
    // bits of `bit3` and `bit4`.
    TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE static __m256i pick(const __m256i (&quarters)[4], __m256i index,
                                                                  __m256 bit3, __m256 bit4) {
        __m256 quarter[4];
        for (int k = 0; k < 4; ++k) quarter[k] = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(quarters[k], index));
        const __m256 low_half = _mm256_blendv_ps(quarter[0], quarter[1], bit3);
        const __m256 high_half = _mm256_blendv_ps(quarter[2], quarter[3], bit3);
        return _mm256_castps_si256(_mm256_blendv_ps(low_half, high_half, bit4));
    }

    TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i counts_by_slot(__m256i values) const {
        // The slot is bits 27 to 31 of the product: the permutations read
        // bits 27 to 29, moved to the bottom, and the blends the sign bits
        // of the product (bit 31) and of twice it (bit 30).
        const __m256i product = _mm256_mullo_epi32(values, multiplier_);
        const __m256i index = _mm256_srli_epi32(product, 32 - kSlotBits);
        const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(product, 1));
        const __m256 bit4 = _mm256_castsi256_ps(product);
        const __m256i slot_value = pick(slot_values_, index, bit3, bit4);
        const __m256i slot_counts = pick(slot_counts_, index, bit3, bit4);
        return _mm256_and_si256(_mm256_cmpeq_epi32(slot_value, values), slot_counts);
    }

    // A value equals one distinct value at most, so each compare's lanes
    // take that value's counts and the others keep theirs.
    TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE __m256i counts_by_compare(__m256i values) const {
        __m256i counts = _mm256_setzero_si256();
#pragma GCC unroll 18
        for (int i = 0; i < kDistinctMax; ++i)
            counts = _mm256_blendv_epi8(counts, counts_[i], _mm256_cmpeq_epi32(values, values_[i]));
        return counts;
    }

    bool hashed_ = false;
    __m256i multiplier_;
    __m256i slot_values_[kSlots / kLanes];
    __m256i slot_counts_[kSlots / kLanes];
    __m256i values_[kDistinctMax];
    __m256i counts_[kDistinctMax];
};

// Stores at sums[1] to sums[8] the sums of the counts of lanes 0 to 0, 0 to
// 1, ..., 0 to 7 (sums[0] is the caller's 0), so that the counts of any run
// of lanes are one difference. Counts add without carries (see PackedCounts).
TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE void store_running_sums(__m256i counts, PackedCounts* sums) {
    __m256i sum = _mm256_add_epi32(counts, _mm256_slli_si256(counts, 4));
    sum = _mm256_add_epi32(sum, _mm256_slli_si256(sum, 8));
    // The first half's total, added to each lane of the second half.
    const __m256i first_total = _mm256_shuffle_epi32(sum, 0xFF);
    sum = _mm256_add_epi32(sum, _mm256_permute2x128_si256(first_total, first_total, 0x08));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 1), sum);
}

// The counts of eight lanes' values, as running sums.
class WideCounter {
public:
    TICKET_VECTOR_TARGET explicit WideCounter(const DrawTable& table, int max_tries = kHashTries)
        : draws_(table, max_tries) {}
    // sums[k]: the counts of lanes 0 to k - 1, for k from 0 to kWideLanes.
    TICKET_VECTOR_TARGET SCORER_ALWAYS_INLINE const PackedCounts* running_sums(__m256i values) {
        store_running_sums(draws_.counts_of(values), sums_);
        return sums_;
    }

private:
    DrawVectors draws_;
    PackedCounts sums_[kWideLanes + 1] = {};
};

#endif

}  // namespace scorer
