// The ticket index counter against std::to_string, across every change of
// width and the wrap of its low eight digits, up to the largest count.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "decimal_counter.hpp"

namespace {

std::string text_of(const scorer::DecimalCounter& counter) {
    char digits[scorer::DecimalCounter::kWriteBytes];
    return std::string(digits, counter.write(digits));
}

void expect_counts_from(std::uint32_t start, int steps) {
    scorer::DecimalCounter counter(start);
    for (std::uint32_t value = start; value < start + static_cast<std::uint32_t>(steps); ++value) {
        ASSERT_EQ(text_of(counter), std::to_string(value)) << "counting from " << start;
        counter.advance();
    }
}

TEST(DecimalCounter, CountsFromZeroLikeToString) { expect_counts_from(0, 120000); }

TEST(DecimalCounter, CrossesEveryWidthAndTheLowWrap) {
    for (std::uint32_t power = 10; power <= 1000000000u; power *= 10) expect_counts_from(power - 3, 6);
    for (std::uint32_t start : {99999990u, 199999995u, 999999995u, 1999999999u, 2147483630u})
        expect_counts_from(start, 18);
}

TEST(DecimalCounter, RandomStarts) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> start(0, 2147483547u);
    for (int round = 0; round < 2000; ++round) expect_counts_from(start(random), 100);
}

}  // namespace
