#include "draw_table.hpp"

namespace scorer {

DrawTable::DrawTable(const Draws& draws, int max_tries) {
    for (int d = 0; d < kDraws; ++d) {
        for (int n = 0; n < kNumbersPerDraw; ++n) {
            const std::int32_t value = draws[d][n];
            int i = 0;
            while (i < distinct_ && values_[i] != value) ++i;
            if (i == distinct_) values_[distinct_++] = value;
            value_counts_[i] += PackedCounts{1} << (8 * d);
        }
    }
    for (int i = 0; i < distinct_; ++i)
        if (values_[i] >= 0 && values_[i] < kSmallValues) small_counts_[values_[i]] = value_counts_[i];
    for (int value = 0; value < kSmallValues; ++value) {
        for (int d = 1; d <= kDraws; ++d) {
            const int count = match_count(small_counts_[value], d);
            if (count > 0) small_bitmaps_[d - 1][value / 8] |= static_cast<unsigned char>(1u << (value % 8));
            if (count > 1) small_bitmaps_exact_ = false;
        }
    }
    // Odd multipliers from a fixed sequence keep every run reproducible.
    std::uint32_t multiplier = 0x9E3779B1u;
    for (int attempt = 0; attempt < max_tries && !hashed_; ++attempt) {
        hashed_ = try_multiplier(multiplier);
        multiplier = (multiplier * 0x2C1B3C6Du + 0x297A2D39u) | 1u;
    }
}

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
