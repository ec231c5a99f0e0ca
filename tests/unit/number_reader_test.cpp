// The scorer's number reading must agree with `std::istream >> int`: the same
// values, and the first failed read at the same place.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "number_reader.hpp"
#include "reference_reads.hpp"
#include "scorer_reads.hpp"

namespace {

constexpr std::size_t kMaxReads = 64;

void expect_same_reads(const std::string& text) {
    const auto expected = reference::reads(text, kMaxReads);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              scorer::kInputBlock}) {
        const auto reads = reference::scorer_reads(text, chunk, kMaxReads);
        ASSERT_EQ(reads.values, expected) << "text: \"" << text << "\" chunk " << chunk;
        ASSERT_FALSE(reads.read_after_failure) << "text: \"" << text << "\"";
    }
}

class TrickyTokens : public ::testing::TestWithParam<const char*> {};

TEST_P(TrickyTokens, ReadLikeStandardExtraction) { expect_same_reads(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    NumberReader, TrickyTokens,
    ::testing::Values("", " ", "+", "-", "+ 7", "- 7", "+-7", "--7", "++7", "+7 007 7", "-0", "+0",
                      "2147483647", "-2147483648", "2147483648", "-2147483649",
                      "00000000000000000000002147483647", "99999999999999999999999999",
                      "-99999999999999999999 5", "12abc 5", "0x10", "1.5", "1e3", "7",
                      " \t\n\v\f\r42 \t\n\v\f\r43", "1\r\n2\r\n3", "\x85 5", "\xa0 5",
                      "1,000", "\t-12\n+13\n", "5-3", "5+3", "abc",
                      // The bytes right next to the digits and to the white
                      // space: none of them is either.
                      "1\0162", "1\x08 2", "\0105", "\0165", "1\0372", "\0375", "/5", "5/6", ":5",
                      "5:6", "\1775", "5\x7f", "5\x80", "\3775",
                      // Past the 32-bit range, however the value wraps
                      // modulo 2^32 or 2^64.
                      "4294967296", "4294967297", "-4294967296", "-4294967295", "18446744073709551616",
                      "18446744073709551617", "-18446744073709551615", "-18446744073709551617",
                      "36893488147419103232", "4294967296 5"));

TEST(NumberReader, KeepsNulBytesAsNonSpace) {
    expect_same_reads(std::string("12\0 34", 6));
    expect_same_reads(std::string("\0 34", 4));
}

TEST(NumberReader, LongRunsOfSpaceAndDigitsAcrossBlocks) {
    const std::string spaces(3 * scorer::kInputBlock + 5, ' ');
    const std::string zeros(2 * scorer::kInputBlock + 3, '0');
    expect_same_reads(spaces + "17" + spaces + "-" + zeros + "42" + spaces);
    expect_same_reads(zeros + "2147483648");
}

TEST(NumberReader, RandomBytesAgreeWithStandardExtraction) {
    // Bytes drawn mostly from the characters that matter to a number and
    // from their neighbours.
    static const char kAlphabet[] = "0123456789000111999+- \t\n\v\f\r  xX.e\0\x80\xff\x08\x0e\x1f/:\x7f";
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    std::mt19937 random(20261221);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        expect_same_reads(text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
