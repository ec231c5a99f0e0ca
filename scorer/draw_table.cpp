/*
 * Collects the draws' distinct values with their packed counts, then derives from that list the
 * small-value array, its bit planes and the hash table. The planes are built from the small-value
 * array, so that must be filled first. If no multiplier fits, the list itself answers look-ups.
 */
#include "draw_table.hpp"

namespace scorer {

DrawTable::DrawTable(const Draws& draws, int max_tries) {
    for (int d = 0; d < kDraws; ++d) {
        for (int n = 0; n < kNumbersPerDraw; ++n) {
            const std::int32_t value = draws[d][n];
            int i = 0;
            while (i < distinct_ && values_[i] != value) ++i;
            if (i == distinct_) values_[distinct_++] = value;
            // Found or just appended, the value stands at i; a 7 standing twice in the second draw
            // (d = 1) adds up to 2 << 8 = 0x200.
            value_counts_[i] += PackedCounts{1} << (8 * d);
        }
    }
    for (int i = 0; i < distinct_; ++i)
        if (values_[i] >= 0 && values_[i] < kSmallValues) small_counts_[values_[i]] = value_counts_[i];
    build_small_planes();
    hashed_ = find_multiplier(max_tries, [this](std::uint32_t multiplier) { return try_multiplier(multiplier); });
}

void DrawTable::build_small_planes() {
    static_assert(kSmallValues <= 8 * kBitmapBytes, "a bitmap holds every small value");
    constexpr int kCountBits = 3;
    for (int bit = 0; bit < kCountBits; ++bit) {
        for (int d = 0; d < kDraws; ++d) {
            CountPlane plane;
            plane.shift = static_cast<unsigned>(8 * d + bit);
            bool empty = true;
            for (int value = 0; value < kSmallValues; ++value) {
                // A count of 3 has bits 0 and 1 set, so its value enters two of that draw's
                // planes.
                if ((match_count(small_counts_[value], d + 1) >> bit & 1) == 0) continue;
                plane.bitmap[value / 8] |= static_cast<unsigned char>(1u << (value % 8));
                empty = false;
            }
            // Bit 0 of each draw keeps its place even when empty.
            if (bit == 0)
                small_planes_[d] = plane;
            else if (!empty)
                small_planes_[small_plane_count_++] = plane;
        }
    }
}

// Tests all slots before writing the tables, so a refused multiplier leaves keys_ and counts_
// untouched. multiplier_ is set first because slot_of reads it.
bool DrawTable::try_multiplier(std::uint32_t multiplier) {
    multiplier_ = multiplier;
    bool used[kSlots] = {};
    for (int i = 0; i < distinct_; ++i) {
        const unsigned slot = slot_of(values_[i]);
        if (used[slot]) return false;
        used[slot] = true;
    }
    for (int s = 0; s < kSlots; ++s) {
        keys_[s] = 0;
        counts_[s] = 0;
    }
    for (int i = 0; i < distinct_; ++i) {
        keys_[slot_of(values_[i])] = values_[i];
        counts_[slot_of(values_[i])] = value_counts_[i];
    }
    return true;
}

}  // namespace scorer
