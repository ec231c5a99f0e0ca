// Match counts from the draw table against the plain definition: the number
// of equal (ticket position, draw position) pairs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "draw_table.hpp"

namespace {

using scorer::Draws;

int pair_count(const std::int32_t (&ticket)[6], const std::int32_t (&draw)[6]) {
    int matches = 0;
    for (std::int32_t t : ticket)
        for (std::int32_t d : draw) matches += t == d;
    return matches;
}

bool is_small(std::int32_t number) { return number >= 0 && number < scorer::DrawTable::kSmallValues; }

// The pairs that a ticket number from 0 to 99 takes part in.
int small_pair_count(const std::int32_t (&ticket)[6], const std::int32_t (&draw)[6]) {
    int matches = 0;
    for (std::int32_t t : ticket)
        for (std::int32_t d : draw) matches += is_small(t) && t == d;
    return matches;
}

// The counts of the ticket's numbers from 0 to 99 by the table's bit
// planes: each plane a number stands in adds 1 << its shift.
scorer::PackedCounts plane_counts(const scorer::DrawTable& table, const std::int32_t (&ticket)[6]) {
    scorer::PackedCounts counts = 0;
    for (std::int32_t number : ticket) {
        if (!is_small(number)) continue;
        for (int k = 0; k < table.small_plane_count(); ++k) {
            const scorer::DrawTable::CountPlane& plane = table.small_plane(k);
            if (plane.bitmap[number / 8] >> (number % 8) & 1) counts += scorer::PackedCounts{1} << plane.shift;
        }
    }
    return counts;
}

void expect_model_counts(const Draws& draws, const std::int32_t (&ticket)[6], int max_tries) {
    const scorer::DrawTable table(draws, max_tries);
    scorer::PackedCounts counts = 0;
    for (std::int32_t number : ticket) counts += table.counts_of(number);
    const scorer::PackedCounts by_planes = plane_counts(table, ticket);
    for (int d = 1; d <= 3; ++d) {
        ASSERT_EQ(scorer::match_count(counts, d), pair_count(ticket, draws[d - 1])) << "draw " << d;
        ASSERT_EQ(scorer::match_count(by_planes, d), small_pair_count(ticket, draws[d - 1])) << "planes, draw " << d;
    }
}

TEST(DrawTable, RepeatedNumbersMultiply) {
    const Draws draws = {{1, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}, {10, 11, 12, 13, 14, 15}};
    const std::int32_t tickets[][6] = {
        {1, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7}, {10, 10, 11, 12, 13, 14}, {1, 7, 10, 99, -1, 0}};
    for (const auto& ticket : tickets) expect_model_counts(draws, ticket, 4096);
}

TEST(DrawTable, ExtremeValuesAreOrdinaryNumbers) {
    const Draws draws = {{INT_MIN, INT_MAX, 0, -1, 1, INT_MIN},
                         {0, 0, 0, 0, 0, 0},
                         {INT_MAX, INT_MAX, -2, 2, 256, -256}};
    const std::int32_t ticket[6] = {INT_MIN, INT_MAX, 0, 0, 256, -256};
    expect_model_counts(draws, ticket, 4096);
}

TEST(DrawTable, RandomDrawsAndTicketsMatchPairCount) {
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Narrow ranges force repeats; wide ones exercise hashing.
        const std::int64_t span = round % 3 == 0 ? 4 : round % 3 == 1 ? 50 : INT_MAX;
        std::uniform_int_distribution<std::int32_t> number(static_cast<std::int32_t>(-span),
                                                           static_cast<std::int32_t>(span));
        auto pick = [&] { return number(random); };
        Draws draws;
        for (auto& draw : draws)
            for (auto& n : draw) n = pick();
        std::int32_t ticket[6];
        for (auto& n : ticket) n = random() % 2 ? pick() : draws[random() % 3][random() % 6];
        // 0 tries forces the scanning path that backs up a failed hash search.
        for (int tries : {0, 4096}) {
            expect_model_counts(draws, ticket, tries);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(DrawTable, FindsAHashForTypicalDraws) {
    const Draws draws = {{3, 14, 15, 9, 26, 5}, {35, 8, 9, 7, 9, 32}, {38, 46, 26, 43, 49, 1}};
    EXPECT_TRUE(scorer::DrawTable(draws).hashed());
}

}  // namespace
