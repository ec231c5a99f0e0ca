// The whole scorer against the plain model (`>> int`, all 36 pairs,
// std::to_string), on every way of reading tickets (the portable byte reader
// and, where the processor has it, each way of the vector path): random
// inputs split into blocks of many sizes, the corners of the vector path's
// 64-byte chunks, inputs larger than the input and output blocks, and every
// match count that a line can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "reference_reads.hpp"
#include "result_writer.hpp"
#include "scorer.hpp"
#include "scan_paths.hpp"
#include "scorer_model.hpp"

namespace {

struct StringSink {
    std::string text;
    void write(const char* data, std::size_t size) { text.append(data, size); }
};

using scorer::ScanPath;

std::string scorer_output(const std::string& input, std::size_t chunk, ScanPath path = scorer::kPortablePath) {
    reference::ChunkedInput source{input, chunk};
    StringSink sink;
    scorer::run_scorer(source, sink, path);
    return sink.text;
}

// Block sizes around the vector path's chunk (which needs 65 bytes in
// hand), so that numbers end exactly where the data read so far ends.
constexpr std::size_t kChunks[] = {1, 3, 64, 65, 66, 100, scorer::kInputBlock};

void expect_model_output_for(const std::string& input, ScanPath path, const std::vector<std::size_t>& chunks = {
                                                                       std::begin(kChunks), std::end(kChunks)}) {
    const std::string expected = reference::model_scorer_output(input);
    for (std::size_t chunk : chunks) {
        const std::string got = scorer_output(input, chunk, path);
        // Compared whole: a diff of large outputs would not fit in memory.
        ASSERT_TRUE(got == expected) << reference::name_of(path) << " path, input \"" << input.substr(0, 400)
                                     << "\" in chunks of " << chunk << "\n got: " << got.substr(0, 400)
                                     << "\nwant: " << expected.substr(0, 400);
    }
}

constexpr char kDrawsForEnd[] = "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n";

// Each test below runs on every path; one that this host cannot run is
// skipped, never passed.
class OnEveryPath : public testing::TestWithParam<ScanPath> {
protected:
    void SetUp() override {
        if (!reference::host_runs(GetParam())) GTEST_SKIP() << reference::kNoVectorPath;
    }
    void expect_model_output(const std::string& input) { expect_model_output_for(input, GetParam()); }
};

// Numbers from a few values, so that repeats inside draws and tickets are
// common; now and then a token that fails the read, or a byte right next to
// the digits or the white space.
std::string random_input(std::mt19937& random, int tickets) {
    static const char* const kTokens[] = {"0", "1", "2", "3", "+1", "-1", "01", "7", "49", "100000", "-70000",
                                          "2147483647", "-2147483648", "2147483648", "4294967297", "x", "-",
                                          "+", "5+3", "+07", "0012", "0107", "00000000000000000000042", "++1",
                                          "1\0162", "3:", "/4", "5\x7f", "\x80", "\xff"};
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

TEST_P(OnEveryPath, RandomInputsMatchTheModel) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 1500; ++round) {
        expect_model_output(random_input(random, static_cast<int>(random() % 12)));
        if (HasFatalFailure()) return;
    }
}

// Random signed 32-bit values, a share of them from the draws, with the
// signs and leading zeros that the vector path must read like `>> int`.
TEST_P(OnEveryPath, RandomWideValuesMatchTheModel) {
    std::mt19937 random(32);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> draw_values;
        std::string text;
        for (int i = 0; i < 18; ++i) {
            const auto value = static_cast<std::int32_t>(random());
            draw_values.push_back(std::to_string(value));
            text += draw_values.back() + (i % 6 == 5 ? "\n" : " ");
        }
        const int tickets = 1 + static_cast<int>(random() % 40);
        text += std::to_string(tickets) + "\n";
        for (int i = 0; i < 6 * tickets; ++i) {
            std::string number = random() % 8 < 3 ? draw_values[random() % 18] : std::to_string(static_cast<std::int32_t>(random()));
            if (random() % 10 == 0 && number[0] != '-') number.insert(0, "+");
            if (random() % 10 == 0 && number[0] != '-' && number[0] != '+') number.insert(0, "000");
            text += number + (i % 6 == 5 ? "\r\n" : random() % 5 == 0 ? "\t " : " ");
        }
        expect_model_output(text);
        if (HasFatalFailure()) return;
    }
}

// A random signed 32-bit value, as text.
std::string wide_value(std::mt19937& random) { return std::to_string(static_cast<std::int32_t>(random())); }

// Tokens that a run of wide numbers must read like `>> int`, or leave to
// the careful reader: the ends of the range and just past them, a minus
// alone or out of place, leading zeros up to and past ten digits, runs of
// digits far longer than a 16-byte window, '+', stray bytes, and plain
// numbers.
const char* const kWideRunTokens[] = {
    "-2147483648", "2147483647", "-2147483649", "2147483648", "-0", "0000000000", "0000000007", "-0000000007",
    "00000000007", "12345678901", "10000000000000005", "-10000000000000000005", "1000000000000000000005",
    "0000000000000000000005",
    "-", "--5", "5-", "-5-", "+5", "+-5", "x", "5x", "\x80", "7", "42"};

// Wide numbers one after the other, as a run of them is read 64 bytes at a
// time wherever the numbers fall, with one unusual token, a long gap, or a
// stretch of plain numbers at every alignment to those 64 bytes.
TEST_P(OnEveryPath, UnusualTokensInsideARunOfWideNumbers) {
    std::mt19937 random(1225);
    std::string draws;
    std::vector<std::string> drawn;
    for (int i = 0; i < 18; ++i) {
        drawn.push_back(i == 4 ? "-2147483648" : i == 5 ? "0" : i == 11 ? "5" : i == 12 ? "7" : wide_value(random));
        draws += drawn.back() + (i % 6 == 5 ? "\n" : " ");
    }
    const std::string gap_of_70(70, ' ');
    std::vector<std::string> specials(std::begin(kWideRunTokens), std::end(kWideRunTokens));
    specials.push_back(gap_of_70);
    specials.push_back("1 2 3 4 5 6 7 8 9 10");
    for (const std::string& special : specials) {
        for (std::size_t shift = 0; shift < 64; ++shift) {
            std::string tickets = std::string(shift, ' ');
            // Tickets 2 to 4 are the draws themselves (draw 3 shows only
            // where all six match), the others random.
            for (int i = 0; i < 60; ++i) {
                const int ticket = i / 6;
                tickets += i == 25                      ? special
                           : ticket >= 1 && ticket <= 3 ? drawn[static_cast<std::size_t>((3 - ticket) * 6 + i % 6)]
                           : random() % 4 == 0          ? drawn[random() % 18]
                                                        : wide_value(random);
                tickets += i % 6 == 5 ? "\n" : " ";
            }
            expect_model_output_for(draws + "10\n" + tickets + std::string(64, ' '), GetParam(),
                                    {100, scorer::kInputBlock});
            if (HasFatalFailure()) return;
        }
    }
}

// Long inputs of wide numbers, mostly between single blanks, now and then
// one of the unusual tokens or a few more blanks: the run stops and starts
// again, at block ends and full output buffers too.
TEST_P(OnEveryPath, RandomRunsOfWideNumbersMatchTheModel) {
    std::mt19937 random(2512);
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> drawn;
        std::string text;
        for (int i = 0; i < 18; ++i) {
            drawn.push_back(wide_value(random));
            text += drawn.back() + (i % 6 == 5 ? "\n" : " ");
        }
        const int tickets = 1000 + static_cast<int>(random() % 3000);
        text += std::to_string(tickets) + "\n";
        // One ticket in twenty is a draw itself (draw 3 shows only where all
        // six match).
        std::size_t copied_draw = 0;
        for (int i = 0; i < 6 * tickets; ++i) {
            if (i % 6 == 0) copied_draw = random() % 20;
            const auto roll = random() % 1000;
            text += copied_draw < 3 ? drawn[copied_draw * 6 + static_cast<std::size_t>(i % 6)]
                    : roll < 3      ? kWideRunTokens[random() % std::size(kWideRunTokens)]
                    : roll < 250    ? drawn[random() % 18]
                                    : wide_value(random);
            text += i % 6 == 5 ? "\n" : roll % 97 == 0 ? std::string(1 + random() % 20, ' ') : " ";
        }
        expect_model_output_for(text, GetParam(), {65, 4096, scorer::kInputBlock});
        if (HasFatalFailure()) return;
    }
}

// The usual shape, numbers of one or two digits (maybe after a '+' or leading
// zeros), over all of 0 to 99: draws of distinct values (whose match counts
// the vector path takes from bitmaps) and tickets drawn mostly from them, so
// that every count from 0 to 6 shows.
TEST_P(OnEveryPath, RandomSmallValuesMatchTheModel) {
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::vector<int> values(100);
        std::iota(values.begin(), values.end(), 0);
        std::string text;
        std::vector<int> drawn;
        for (int draw = 0; draw < 3; ++draw) {
            std::shuffle(values.begin(), values.end(), random);
            for (int i = 0; i < 6; ++i) {
                drawn.push_back(values[static_cast<std::size_t>(i)]);
                text += std::to_string(drawn.back()) + (i == 5 ? "\n" : " ");
            }
        }
        const int tickets = 1 + static_cast<int>(random() % 60);
        text += std::to_string(tickets) + "\n";
        for (int i = 0; i < 6 * tickets; ++i) {
            const int value = random() % 4 == 0 ? static_cast<int>(random() % 100) : drawn[random() % 18];
            // Now and then a '+' or leading zeros ("07", "+0042"), which
            // leave the value as it is.
            static const char* const kPrefixes[] = {"", "", "", "", "", "", "+", "0", "00", "+000"};
            text += kPrefixes[random() % 10] + std::to_string(value) + (i % 6 == 5 ? "\n" : " ");
        }
        expect_model_output(text + std::string(64, ' '));
        if (HasFatalFailure()) return;
    }
}

// One token after the ticket count, at every offset around the end of the
// vector path's first chunk (which starts right after the count): numbers
// ending at its last byte, digit runs that cross into the next chunk ("1|23"
// is 123), and tokens that only the careful reader takes.
TEST_P(OnEveryPath, TokensAtEveryOffsetAroundAChunkEnd) {
    const std::string draws = "1 2 3 4 5 6\n7 12 123 -5 7 100000\n2147483647 -2147483648 0 0 99 100\n";
    const std::string tokens[] = {"7", "12", "123", "-5", "+07", "0012", "99", "100", "100000", "2147483647",
                                  "-2147483648", "2147483648", "4294967303", "18446744073709551623",
                                  std::string("1\0 2", 4), "1\0162", "5-3", "\x80", "12\xff", "x"};
    for (const std::string& token : tokens) {
        for (std::size_t offset = 56; offset <= 72; ++offset) {
            const std::string ticket = std::string(offset, ' ') + token + " 7 12 123 7 12 123 7\n";
            expect_model_output(draws + "2" + ticket + ticket);
            if (HasFatalFailure()) return;
        }
    }
}

// Tokens of every length from 1 to 25 digits, plain, signed and after
// leading zeros, at every offset around the end of the first chunk: each is
// read whole or fails as `>> int` does (-10000000000000005 is out of range,
// never the -5 of its last digits), wherever its digits lie in the chunk.
TEST_P(OnEveryPath, TokensOfEveryLengthAtEveryOffset) {
    const std::string draws = "5 -5 15 105 1000000005 -1000000005\n1 2 3 4 5 6\n7 8 9 10 11 12\n";
    for (std::size_t digits = 1; digits <= 25; ++digits) {
        const std::string number = digits == 1 ? "5" : "1" + std::string(digits - 2, '0') + "5";
        for (const char* prefix : {"", "-", "+", "00", "-00"}) {
            const std::string token = prefix + number;
            for (std::size_t offset = 40; offset <= 72; ++offset) {
                const std::string ticket = std::string(offset, ' ') + token + " 5 -5 " + token + " 15 105\n";
                expect_model_output_for(draws + "2" + ticket + ticket + std::string(64, ' '), GetParam(),
                                        {65, scorer::kInputBlock});
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The edges of the vector path's direct table of counts (values 0 to 99)
// and the values just outside it, repeated so that their counts show.
TEST_P(OnEveryPath, ValuesAtTheEdgesOfTheSmallTable) {
    const std::string tickets =
        "0 99 0 99 0 99\n100 -1 100 -1 100 -1\n99 99 99 99 99 99\n3\n"
        "99 99 99 0 0 0\n"
        "100 100 -1 -1 -1 1\n"
        "99 5 5 5 5 5\n";
    // Bytes past the last ticket, never read, so that the vector path has
    // whole chunks to work on.
    const std::string input = tickets + std::string(2 * 64, ' ');
    EXPECT_EQ(scorer_output(input, scorer::kInputBlock, GetParam()), "1 1 18\n2 2 15\n3 1 3 3 6\n");
    expect_model_output(input);
}

// Output several times the output block and input several times the input
// block, so that an overflow or a missed flush shows under the sanitizers.
TEST_P(OnEveryPath, InputAndOutputLargerThanTheirBlocks) {
    std::string input = "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n40000\n";
    const char* const tickets[] = {"1 2 3 7 8 9\n", "10 11 12 13 14 15\n", "5 5 1 2 3 4\n", "1 1 1 1 1 1\n"};
    for (int i = 0; i < 40000; ++i) input += tickets[i % 4];
    ASSERT_GT(input.size(), 4 * scorer::kInputBlock);
    ASSERT_GT(reference::model_scorer_output(input).size(), 4 * scorer::kOutputBlock);
    expect_model_output(input);
}

// A failed read stands for no number at all: not 0, not what the ticket
// before held.
TEST_P(OnEveryPath, AFailedReadMatchesNothing) {
    const std::string input =
        "1 2 0 7 8 9\n0 0 0 0 0 0\n1 2 0 0 0 0\n3\n"
        "1 2 0 7 8 9\n"
        "1 2 x 7 8 9\n";
    EXPECT_EQ(scorer_output(input, scorer::kInputBlock, GetParam()), "1 1 6 2 6 3 6\n2\n3\n");
    expect_model_output(input);
}

// The ticket loop ends after the ticket numbered with the count, at the
// largest count too: started a few tickets before it, the run writes those
// lines and no more, the index never wrapping.
TEST_P(OnEveryPath, TheLoopEndsAtTheLargestCount) {
    const std::string input = std::string("1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n2147483647\n") +
                              "1 2 3 7 8 9\n10 11 12 13 14 15\n" + std::string(128, ' ');
    reference::ChunkedInput source{input, scorer::kInputBlock};
    StringSink sink;
    scorer::run_scorer_from(source, sink, GetParam(), 2147483644);
    EXPECT_EQ(sink.text, "2147483644 1 3 2 3\n2147483645 3 6\n2147483646\n2147483647\n");
}

// Ten-digit tokens just inside and just outside the 32-bit range at both
// ends, signed and unsigned, inside a chunk with plain numbers after them:
// one outside the range fails the read, so neither it nor anything after
// it matches (-2147483649 is not read as 2147483647, its low 32 bits).
TEST_P(OnEveryPath, TenDigitTokensAtBothEndsOfTheRange) {
    const std::string draws = "2147483647 -2147483648 1 2 3 4\n-2147483647 2147483646 5 6 7 8\n1 2 3 4 5 6\n";
    const char* const tokens[] = {"2147483647",  "+2147483647", "2147483648",  "+2147483648", "2147483646",
                                  "-2147483648", "-2147483647", "-2147483649", "-2147483650", "9999999999",
                                  "+9999999999", "-9999999999", "4294967295",  "-4294967295", "4294967296",
                                  "-4294967296", "6442450943",  "-6442450945"};
    for (const char* token : tokens) {
        for (const std::size_t offset : {0u, 1u, 6u, 17u, 31u, 32u, 40u}) {
            const std::string first = std::string(offset, ' ') + token + " 1 2 3 5 6\n";
            const std::string input = draws + "3\n" + first + "1 2 3 4 5 6\n5 6 7 8 1 2\n" + std::string(128, ' ');
            expect_model_output_for(input, GetParam(), {scorer::kInputBlock});
            if (HasFatalFailure()) return;
        }
    }
}

// Standard input as a pipe that stays open: everything written so far is
// handed out, and another read would wait for ever (here it is counted).
struct OpenPipeInput {
    std::string text;
    std::size_t at = 0;
    int reads_after_all = 0;

    std::size_t fill(char* buffer, std::size_t capacity) {
        if (at == text.size()) ++reads_after_all;
        const std::size_t n = std::min(capacity, text.size() - at);
        text.copy(buffer, n, at);
        at += n;
        return n;
    }
};

// The run ends right after the last counted ticket, with white space of
// several lengths (up to a chunk) after it in hand: it never asks for more.
TEST_P(OnEveryPath, EndsAtTheLastTicketWithoutWaitingForMore) {
    for (std::size_t blanks = 0; blanks <= 2 * static_cast<std::size_t>(64); ++blanks) {
        OpenPipeInput input{std::string(kDrawsForEnd) + "2\n1 2 3 7 8 9\n10 11 12 13 14 15" + std::string(blanks, ' ')};
        if (blanks == 0) input.text += "\n";
        StringSink sink;
        scorer::run_scorer(input, sink, GetParam());
        EXPECT_EQ(sink.text, "1 1 3 2 3\n2 3 6\n") << blanks << " blanks";
        EXPECT_EQ(input.reads_after_all, 0) << "asked for more input after the last ticket, with " << blanks
                                            << " blanks after it";
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Scorer, OnEveryPath, testing::ValuesIn(reference::every_scan_path()),
                         [](const testing::TestParamInfo<ScanPath>& param) {
                             std::string name;
                             for (const char c : reference::name_of(param.param))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// Every match count from 0 to 36, for each draw: the reporting rule and the
// one- and two-digit forms.
TEST(ResultWriter, EveryMatchCountOfEveryDraw) {
    for (int draw = 1; draw <= 3; ++draw) {
        StringSink sink;
        scorer::ResultWriter<StringSink> writer(sink);
        std::string expected;
        for (int matches = 0; matches <= 36; ++matches) {
            int all[3] = {};
            all[draw - 1] = matches;
            writer.write_line(static_cast<scorer::PackedCounts>(matches) << (8 * (draw - 1)));
            expected += reference::model_line(matches + 1, all);
        }
        writer.flush();
        EXPECT_EQ(sink.text, expected) << "draw " << draw;
    }
}

// Lines of every length up to the longest, at the longest indexes, written
// up to each block's end in every phase: a line must never run past it.
// Both ways in: line by line, and from a loop's own position.
TEST(ResultWriter, LinesOfEveryLengthMeetTheBlockEnd) {
    // Mostly the longest line, so that one starts at each block's last place.
    const int shapes[][3] = {{36, 36, 6}, {36, 36, 6}, {36, 36, 6}, {36, 36, 6}, {36, 9, 6},
                             {9, 9, 6},   {3, 0, 0},   {0, 0, 0},   {12, 36, 5}};
    constexpr std::uint32_t kLines = 400000;
    constexpr std::uint32_t kLastIndex = 2147483647u - kLines;
    for (const bool from_position : {false, true}) {
        StringSink sink;
        scorer::ResultWriter<StringSink> writer(sink, kLastIndex);
        auto at = writer.position();
        std::string expected;
        std::mt19937 random(7);
        for (std::uint32_t i = 1; i <= kLines; ++i) {
            const auto& m = shapes[random() % std::size(shapes)];
            const auto counts = static_cast<scorer::PackedCounts>(m[0] | m[1] << 8 | m[2] << 16);
            if (from_position)
                writer.write_line(at, counts);
            else
                writer.write_line(counts);
            expected += reference::model_line(std::int64_t{kLastIndex} + i, m);
        }
        if (from_position) writer.set_position(at);
        writer.flush();
        ASSERT_GT(expected.size(), 100 * scorer::kOutputBlock);
        EXPECT_TRUE(sink.text == expected) << (from_position ? "from a position" : "line by line");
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
