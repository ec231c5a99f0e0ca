// The vector path's classification of a 64-byte chunk against a plain
// scalar model: every byte value at every lane (both halves, both 16-byte
// lanes of each), beside digits, white space and other bytes, with the
// digit, white-space and sign masks and the digit values compared exactly.
// A slip here need not change the output (the careful reader takes what
// the masks miss), only the speed, so the masks themselves are checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "scorer.hpp"
#include "vector_scan.hpp"

namespace {

#ifdef TICKET_VECTOR_SCAN

struct Classified {
    std::uint64_t digits, spaces, minus, plus;
    unsigned char values[scorer::kChunk];
};

TICKET_VECTOR_TARGET Classified classify(const char* p) {
    scorer::Chunk chunk;
    scorer::classify64(p, chunk);
    Classified out{chunk.digits, chunk.spaces, scorer::signs_before_digits(p, chunk, scorer::kVectorConstants.minus),
                   scorer::signs_before_digits(p, chunk, scorer::kVectorConstants.plus), {}};
    std::memcpy(out.values, chunk.values, sizeof out.values);
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A sign belongs to the number after it when it starts a token (at the
// chunk's first byte, or after white space) and a digit of the chunk
// follows it.
std::uint64_t model_signs(const char* p, char sign) {
    std::uint64_t bits = 0;
    for (int i = 0; i < scorer::kChunk; ++i) {
        const bool starts = i == 0 || is_space(p[i - 1]);
        if (p[i] == sign && starts && i + 1 < scorer::kChunk && is_digit(p[i + 1])) bits |= std::uint64_t{1} << i;
    }
    return bits;
}

void expect_model(const char* p, const std::string& what) {
    std::uint64_t digits = 0, spaces = 0;
    for (int i = 0; i < scorer::kChunk; ++i) {
        if (is_digit(p[i])) digits |= std::uint64_t{1} << i;
        if (is_space(p[i])) spaces |= std::uint64_t{1} << i;
    }
    const Classified got = classify(p);
    ASSERT_EQ(got.digits, digits) << what;
    ASSERT_EQ(got.spaces, spaces) << what;
    ASSERT_EQ(got.minus, model_signs(p, '-')) << what;
    ASSERT_EQ(got.plus, model_signs(p, '+')) << what;
    for (int i = 0; i < scorer::kChunk; ++i) {
        if (!is_digit(p[i])) continue;
        const int tens = is_digit(p[i - 1]) ? 10 * (p[i - 1] - '0') : 0;
        ASSERT_EQ(got.values[i], p[i] - '0' + tens) << what << ", the value at byte " << i;
    }
}

class ChunkClassification : public testing::Test {
protected:
    void SetUp() override {
        if (!scorer::vector_path_runs_on(scorer::detect_processor())) GTEST_SKIP() << "no vector path on this processor";
    }
};

TEST_F(ChunkClassification, EveryByteAtEveryLane) {
    // Around the byte: another byte, a digit (a sign before it belongs to
    // it), and white space; the byte before the chunk and those after it
    // are the same.
    for (const char filler : {'x', '7', ' '}) {
        char buffer[1 + 2 * scorer::kChunk];
        std::memset(buffer, filler, sizeof buffer);
        char* chunk = buffer + 1;
        for (int lane = 0; lane < scorer::kChunk; ++lane) {
            for (int value = 0; value < 256; ++value) {
                chunk[lane] = static_cast<char>(value);
                expect_model(chunk, "byte " + std::to_string(value) + " at lane " + std::to_string(lane) +
                                        " among '" + filler + "'");
                if (HasFatalFailure()) return;
            }
            chunk[lane] = filler;
        }
    }
}

// A sign at the chunk's first byte starts a token whatever came before;
// one at its last byte is left to the next chunk, where its digit is.
TEST_F(ChunkClassification, SignsAtTheChunksEdges) {
    for (const char sign : {'-', '+'}) {
        std::string text = "x" + std::string(1, sign) + "5" + std::string(59, ' ') + "7 " + sign + "5";
        ASSERT_EQ(text.size(), 1u + scorer::kChunk + 1);
        text += std::string(scorer::kChunk, ' ');
        const Classified got = classify(text.data() + 1);
        EXPECT_EQ(got.minus | got.plus, std::uint64_t{1}) << sign;
        expect_model(text.data() + 1, std::string("a sign at both edges: ") + sign);
    }
}

#else

TEST(ChunkClassification, NeedsTheVectorPath) { GTEST_SKIP() << "no vector path in this build"; }

#endif

}  // namespace
