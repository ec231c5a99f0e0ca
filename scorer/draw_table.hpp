// Match counting against the three draws. A ticket's match count against a
// draw is the number of equal (ticket position, draw position) pairs, so a
// value standing a times on the ticket and b times in the draw adds a * b.
// The table maps each value to how often it stands in each draw; summing that
// over the ticket's six numbers gives all three match counts at once.
#pragma once

#include <cstdint>

#include "always_inline.hpp"

namespace scorer {

inline constexpr int kDraws = 3;
inline constexpr int kNumbersPerDraw = 6;
inline constexpr int kDistinctMax = kDraws * kNumbersPerDraw;

using Draws = std::int32_t[kDraws][kNumbersPerDraw];

// Match counts of one ticket packed one byte per draw (draw 1 in the lowest);
// no count exceeds 36, so a sum over six numbers never carries between bytes.
using PackedCounts = std::uint32_t;

inline int match_count(PackedCounts counts, int draw_index) {
    return static_cast<int>((counts >> (8 * (draw_index - 1))) & 0xFF);
}

inline constexpr int kHashTries = 4096;

// Offers `fits` odd multipliers for a hash of the draws' values, from a fixed
// sequence (so that every run is reproducible), until it takes one or
// `max_tries` have been offered; whether it took one.
template <class Fits>
bool find_multiplier(int max_tries, Fits fits) {
    std::uint32_t multiplier = 0x9E3779B1u;
    for (int attempt = 0; attempt < max_tries; ++attempt) {
        if (fits(multiplier)) return true;
        multiplier = (multiplier * 0x2C1B3C6Du + 0x297A2D39u) | 1u;
    }
    return false;
}

class DrawTable {
public:
    // `max_tries` bounds the search for a collision-free hash; when it finds
    // none the table falls back to scanning the distinct values.
    explicit DrawTable(const Draws& draws, int max_tries = kHashTries);

    SCORER_ALWAYS_INLINE PackedCounts counts_of(std::int32_t value) const {
        if (hashed_) {
            // Masked rather than branched: whether a number matches is as
            // unpredictable as the numbers themselves.
            const unsigned slot = slot_of(value);
            return counts_[slot] & (0u - static_cast<PackedCounts>(keys_[slot] == value));
        }
        for (int i = 0; i < distinct_; ++i)
            if (values_[i] == value) return value_counts_[i];
        return 0;
    }

    bool hashed() const { return hashed_; }

    // The distinct values of the draws, in the order they first stand there,
    // and each one's counts: what a vector compare needs to find a value's
    // counts without the hash.
    int distinct_count() const { return distinct_; }
    std::int32_t distinct_value(int i) const { return values_[i]; }
    PackedCounts distinct_counts(int i) const { return value_counts_[i]; }

    // The counts of a value from 0 to kSmallValues - 1, the usual numbers of
    // a ticket, by one look-up.
    static constexpr int kSmallValues = 100;
    PackedCounts counts_of_small(unsigned value) const { return small_counts_[value]; }
    // A value past them that stands for no number: its counts are 0.
    static constexpr unsigned kNoSmallValue = kSmallValues;

    // The counts of the values 0 to kSmallValues - 1 as bit planes: plane k
    // is a bitmap of the values (value v is bit v % 8 of byte v / 8) whose
    // count in one draw has one bit set, and `shift` says which: 8 times the
    // draw's index (from 0) plus the bit's. A ticket's packed counts are then
    // the sum over the planes of how many of its numbers stand there, shifted
    // by `shift`. Planes 0 to 2 hold bit 0 of draws 1 to 3; the planes of
    // higher bits follow, only where some value stands two or more times in a
    // draw.
    static constexpr int kBitmapBytes = 16;
    static constexpr int kMaxPlanes = kDraws * 3;  // a count of up to 6 has three bits
    struct CountPlane {
        unsigned char bitmap[kBitmapBytes] = {};
        unsigned shift = 0;
    };
    const CountPlane& small_plane(int k) const { return small_planes_[k]; }
    int small_plane_count() const { return small_plane_count_; }

private:
    static constexpr int kSlotBits = 8;
    static constexpr int kSlots = 1 << kSlotBits;

    unsigned slot_of(std::int32_t value) const {
        return (static_cast<std::uint32_t>(value) * multiplier_) >> (32 - kSlotBits);
    }
    bool try_multiplier(std::uint32_t multiplier);
    void build_small_planes();

    std::int32_t values_[kDistinctMax] = {};
    PackedCounts value_counts_[kDistinctMax] = {};
    int distinct_ = 0;

    bool hashed_ = false;
    std::uint32_t multiplier_ = 0;
    // An empty slot holds counts of 0, so whatever key it has adds nothing.
    std::int32_t keys_[kSlots] = {};
    PackedCounts counts_[kSlots] = {};
    PackedCounts small_counts_[kSmallValues + 1] = {};
    CountPlane small_planes_[kMaxPlanes];
    int small_plane_count_ = kDraws;
};

}  // namespace scorer
