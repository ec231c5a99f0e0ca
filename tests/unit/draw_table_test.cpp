// Match counts from the draw table against the plain definition: the number
// of equal (ticket position, draw position) pairs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "draw_table.hpp"
#include "scorer.hpp"
#include "vector_scan.hpp"

namespace {

using scorer::Draws;

int pair_count(const std::int32_t (&ticket)[6], const std::int32_t (&draw)[6]) {
    int matches = 0;
    for (std::int32_t t : ticket)
        for (std::int32_t d : draw) matches += t == d;
    return matches;
}

void expect_model_counts(const Draws& draws, const std::int32_t (&ticket)[6], int max_tries) {
    const scorer::DrawTable table(draws, max_tries);
    scorer::PackedCounts counts = 0;
    for (std::int32_t number : ticket) counts += table.counts_of(number);
    for (int d = 1; d <= 3; ++d)
        ASSERT_EQ(scorer::match_count(counts, d), pair_count(ticket, draws[d - 1])) << "draw " << d;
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

#ifdef TICKET_VECTOR_SCAN
// The counts that the vector path takes from the table's bit planes, for a
// ticket of numbers 0 to 99 read out of a chunk as the scorer reads one.
TICKET_VECTOR_TARGET scorer::PackedCounts bit_plane_counts(const scorer::DrawTable& table, const std::int32_t (&ticket)[6]) {
    char text[1 + scorer::kChunk + 1];
    std::memset(text, ' ', sizeof text);
    std::string numbers;
    for (std::int32_t number : ticket) numbers += std::to_string(number) + " ";
    std::memcpy(text + 1, numbers.data(), numbers.size());
    scorer::Chunk chunk;
    scorer::classify64(text + 1, chunk);
    const std::uint64_t ends = chunk.digits & ~(chunk.digits >> 1);
    scorer::CountsByBitmap<scorer::kDraws + 1> counter(table);
    counter.prepare(chunk);
    return counter.counts_of_ticket(chunk, ends);
}
#endif

// The bit planes give every ticket of numbers 0 to 99 its pair counts, for
// draws with values repeated up to the four planes that the vector path
// counts by (beyond, it looks the counts up).
TEST(DrawTable, BitPlaneCountsMatchPairCount) {
#ifdef TICKET_VECTOR_SCAN
    if (!scorer::vector_path_runs_on(scorer::detect_processor())) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 random(11);
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        const int span = round % 2 == 0 ? 6 : 100;
        Draws draws;
        for (auto& draw : draws)
            for (auto& n : draw) n = static_cast<std::int32_t>(random() % static_cast<unsigned>(span));
        const scorer::DrawTable table(draws);
        if (table.small_plane_count() > scorer::kDraws + 1) continue;
        std::int32_t ticket[6];
        for (auto& n : ticket) n = random() % 2 ? static_cast<std::int32_t>(random() % 100) : draws[random() % 3][random() % 6];
        const scorer::PackedCounts counts = bit_plane_counts(table, ticket);
        for (int d = 1; d <= 3; ++d)
            ASSERT_EQ(scorer::match_count(counts, d), pair_count(ticket, draws[d - 1])) << "draw " << d;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
#else
    GTEST_SKIP() << "no vector path in this build";
#endif
}

#ifdef TICKET_VECTOR_SCAN
// The counts that the wide run finds for eight numbers at once.
TICKET_VECTOR_TARGET void draw_vector_counts(const scorer::DrawTable& table, int tries,
                                             const std::int32_t (&numbers)[8], scorer::PackedCounts (&counts)[8],
                                             bool& hashed) {
    const scorer::DrawVectors vectors(table, tries);
    hashed = vectors.hashed();
    const __m256i found = vectors.counts_of(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(numbers)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts), found);
}
#endif

// Eight numbers' counts at once, by the slots of a hash of the draws' values
// and (with no tries at a hash) by comparing them with each value, are the
// draw table's, for draws with many repeats, few and none.
TEST(DrawTable, EightNumbersAtOnceCountAsTheTable) {
#ifdef TICKET_VECTOR_SCAN
    if (!scorer::vector_path_runs_on(scorer::detect_processor())) GTEST_SKIP() << "no vector path on this processor";
    std::mt19937 random(8);
    int hashed_rounds = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::int64_t span = round % 3 == 0 ? 4 : round % 3 == 1 ? 50 : INT_MAX;
        std::uniform_int_distribution<std::int32_t> number(static_cast<std::int32_t>(-span - 1),
                                                           static_cast<std::int32_t>(span));
        Draws draws;
        for (auto& draw : draws)
            for (auto& n : draw) n = number(random);
        const scorer::DrawTable table(draws);
        std::int32_t numbers[8];
        for (auto& n : numbers) n = random() % 2 ? number(random) : draws[random() % 3][random() % 6];
        for (int tries : {0, scorer::kHashTries}) {
            scorer::PackedCounts counts[8];
            bool hashed = false;
            draw_vector_counts(table, tries, numbers, counts, hashed);
            hashed_rounds += hashed;
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(counts[k], table.counts_of(numbers[k])) << numbers[k] << ", " << tries << " tries";
        }
    }
    EXPECT_GT(hashed_rounds, 2900);
#else
    GTEST_SKIP() << "no vector path in this build";
#endif
}

TEST(DrawTable, FindsAHashForTypicalDraws) {
    const Draws draws = {{3, 14, 15, 9, 26, 5}, {35, 8, 9, 7, 9, 32}, {38, 46, 26, 43, 49, 1}};
    EXPECT_TRUE(scorer::DrawTable(draws).hashed());
}

}  // namespace
