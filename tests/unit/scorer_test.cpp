// The whole scorer against the plain model (`>> int`, all 36 pairs,
// std::to_string): random inputs split into blocks of every small size,
// inputs larger than the input and output blocks, and every match count that
// a line can hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "reference_reads.hpp"
#include "result_writer.hpp"
#include "scorer.hpp"
#include "scorer_model.hpp"

namespace {

struct StringSink {
    std::string text;
    void write(const char* data, std::size_t size) { text.append(data, size); }
};

std::string scorer_output(const std::string& input, std::size_t chunk) {
    reference::ChunkedInput source{input, chunk};
    StringSink sink;
    scorer::run_scorer(source, sink);
    return sink.text;
}

void expect_model_output(const std::string& input) {
    const std::string expected = reference::model_scorer_output(input);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}, scorer::kInputBlock}) {
        const std::string got = scorer_output(input, chunk);
        // Compared whole: a diff of large outputs would not fit in memory.
        ASSERT_TRUE(got == expected) << "input \"" << input.substr(0, 400) << "\" in chunks of " << chunk
                                     << "\n got: " << got.substr(0, 400) << "\nwant: " << expected.substr(0, 400);
    }
}

// Numbers from a few values, so that repeats inside draws and tickets are
// common; now and then a token that fails the read, or a byte right next to
// the digits or the white space.
std::string random_input(std::mt19937& random, int tickets) {
    static const char* const kTokens[] = {"0", "1", "2", "3", "+1", "-1", "01", "7", "49", "100000", "-70000",
                                          "2147483647", "-2147483648", "2147483648", "4294967297", "x", "-",
                                          "1\x0e" "2", "3:", "/4", "5\x7f", "\x80", "\xff"};
    static const char* const kSpaces[] = {" ", "\n", "\r\n", "\t", "\v\f", "  "};
    auto token = [&] {
        const auto which = random() % 100;
        // Mostly the ordinary numbers 0 to 7, so that tickets match.
        if (which < 80) return std::to_string(which % 8);
        return std::string(kTokens[random() % (sizeof kTokens / sizeof *kTokens)]);
    };
    std::string text;
    for (int i = 0; i < 18; ++i) text += token() + kSpaces[random() % 6];
    text += std::to_string(tickets) + "\n";
    for (int i = 0; i < 6 * tickets + 3; ++i) text += token() + kSpaces[random() % 6];
    return text;
}

TEST(Scorer, RandomInputsMatchTheModel) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 1500; ++round) {
        expect_model_output(random_input(random, static_cast<int>(random() % 12)));
        if (HasFatalFailure()) return;
    }
}

// Output several times the output block and input several times the input
// block, so that an overflow or a missed flush shows under the sanitizers.
TEST(Scorer, InputAndOutputLargerThanTheirBlocks) {
    std::string input = "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n40000\n";
    const char* const tickets[] = {"1 2 3 7 8 9\n", "10 11 12 13 14 15\n", "5 5 1 2 3 4\n", "1 1 1 1 1 1\n"};
    for (int i = 0; i < 40000; ++i) input += tickets[i % 4];
    ASSERT_GT(input.size(), 4 * scorer::kInputBlock);
    ASSERT_GT(reference::model_scorer_output(input).size(), 4 * scorer::kOutputBlock);
    expect_model_output(input);
}

// A failed read stands for no number at all: not 0, not what the ticket
// before held.
TEST(Scorer, AFailedReadMatchesNothing) {
    const std::string input =
        "1 2 0 7 8 9\n0 0 0 0 0 0\n1 2 0 0 0 0\n3\n"
        "1 2 0 7 8 9\n"
        "1 2 x 7 8 9\n";
    EXPECT_EQ(scorer_output(input, scorer::kInputBlock), "1 1 6 2 6 3 6\n2\n3\n");
    expect_model_output(input);
}

struct StringSinkWriter {
    StringSink sink;
    scorer::ResultWriter<StringSink> writer{sink};
};

// Every match count from 0 to 36, for each draw: the reporting rule and the
// one- and two-digit forms.
TEST(ResultWriter, EveryMatchCountOfEveryDraw) {
    for (int draw = 1; draw <= 3; ++draw) {
        StringSinkWriter out;
        std::string expected;
        for (int matches = 0; matches <= 36; ++matches) {
            int all[3] = {};
            all[draw - 1] = matches;
            out.writer.write_line(static_cast<scorer::PackedCounts>(matches) << (8 * (draw - 1)));
            expected += reference::model_line(matches + 1, all);
        }
        out.writer.flush();
        EXPECT_EQ(out.sink.text, expected) << "draw " << draw;
    }
}

// Lines with all three draws reported, at the longest index.
TEST(ResultWriter, AllDrawsOnOneLine) {
    StringSink sink;
    scorer::ResultWriter<StringSink> writer(sink);
    writer.write_line(36u | 10u << 8 | 6u << 16);
    writer.write_line(3u | 11u << 8 | 6u << 16);
    writer.flush();
    EXPECT_EQ(sink.text, "1 1 36 2 10 3 6\n2 1 3 2 11 3 6\n");
}

}  // namespace
