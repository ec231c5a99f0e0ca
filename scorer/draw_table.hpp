// Match counting against the three draws. A ticket's match count against a
// draw is the number of equal (ticket position, draw position) pairs, so a
// value standing a times on the ticket and b times in the draw adds a * b.
// The table maps each value to how often it stands in each draw; summing that
// over the ticket's six numbers gives all three match counts at once.
#pragma once

#include <cstdint>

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

class DrawTable {
public:
    // `max_tries` bounds the search for a collision-free hash; when it finds
    // none the table falls back to scanning the distinct values.
    explicit DrawTable(const Draws& draws, int max_tries = kHashTries);

    PackedCounts counts_of(std::int32_t value) const {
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

    // The counts of a value from 0 to kSmallValues - 1, the usual numbers of
    // a ticket, by one look-up.
    static constexpr int kSmallValues = 100;
    PackedCounts counts_of_small(unsigned value) const { return small_counts_[value]; }
    // A value past them that stands for no number: its counts are 0.
    static constexpr unsigned kNoSmallValue = kSmallValues;

    // Which of the values 0 to kSmallValues - 1 stand in a draw, a bit per
    // value (value v is bit v % 8 of byte v / 8). A match count is then the
    // number of the ticket's numbers found there, which is exact as long as
    // no such value stands twice in one draw.
    static constexpr int kBitmapBytes = 16;
    const unsigned char* small_bitmap(int draw_index) const { return small_bitmaps_[draw_index - 1]; }
    bool small_bitmaps_exact() const { return small_bitmaps_exact_; }

private:
    static constexpr int kSlotBits = 8;
    static constexpr int kSlots = 1 << kSlotBits;
    static constexpr int kHashTries = 4096;

    unsigned slot_of(std::int32_t value) const {
        return (static_cast<std::uint32_t>(value) * multiplier_) >> (32 - kSlotBits);
    }
    bool try_multiplier(std::uint32_t multiplier);

    std::int32_t values_[kDistinctMax] = {};
    PackedCounts value_counts_[kDistinctMax] = {};
    int distinct_ = 0;

    bool hashed_ = false;
    std::uint32_t multiplier_ = 0;
    // An empty slot holds counts of 0, so whatever key it has adds nothing.
    std::int32_t keys_[kSlots] = {};
    PackedCounts counts_[kSlots] = {};
    PackedCounts small_counts_[kSmallValues + 1] = {};
    unsigned char small_bitmaps_[kDraws][kBitmapBytes] = {};
    bool small_bitmaps_exact_ = true;
};

}  // namespace scorer
