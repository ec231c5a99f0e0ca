// The checker's streaming comparison against a model that holds whole lines:
// split on line feeds, drop a carriage return right before a line feed,
// strip trailing blanks, compare what is left; a missing line is empty.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "byte_sources.hpp"
#include "comparison.hpp"
#include "line_compare.hpp"
#include "line_model_check.hpp"
#include "report.hpp"
#include "ticket_count.hpp"

namespace {

void expect_model_verdicts(const std::string& output_bytes, const std::string& solution_bytes,
                           std::size_t count, std::size_t chunk = reference::StringSource::kAsMuchAsAsked) {
    const std::string departure = reference::first_departure_from_model(output_bytes, solution_bytes, count, chunk);
    ASSERT_EQ(departure, "") << "output \"" << output_bytes.substr(0, 400) << "\" and solution \""
                             << solution_bytes.substr(0, 400) << "\"";
}

TEST(LineCompare, RandomLinePairsAgreeWithWholeLineModel) {
    // Line bytes hold no line feed; lines are often around the 49 shown.
    static const char kAlphabet[] = "ab  \r\0";
    const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
    std::mt19937 random(49);
    auto random_file = [&] {
        std::string bytes;
        for (auto lines = random() % 6; lines > 0; --lines) {
            const std::size_t length = random() % 3 == 0 ? 40 + random() % 20 : random() % 8;
            for (std::size_t i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
            bytes += random() % 3 == 0 ? "\r\n" : "\n";
        }
        if (random() % 2 == 0) bytes += alphabet[random() % alphabet.size()];
        return bytes;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string output = random_file();
        // Often the same file with a small change, so that long equal
        // starts and differences past the shown bytes are common.
        std::string solution = output;
        if (random() % 2 == 0 || solution.empty())
            solution = random_file();
        else
            solution[random() % solution.size()] = alphabet[random() % alphabet.size()];
        const std::size_t chunks[] = {1, 2, 5, reference::StringSource::kAsMuchAsAsked};
        expect_model_verdicts(output, solution, random() % 12, chunks[random() % 4]);
        if (HasFatalFailure()) return;
    }
}

TEST(LineCompare, LinesLongerThanABlock) {
    const std::string long_line(3 * checker::kReadBlock + 7, 'x');
    expect_model_verdicts(long_line + "\r\nnext\n", long_line + "\nnext\n", 3);
    expect_model_verdicts(long_line + "y\n2\n", long_line + "z\n2\n", 2);
    expect_model_verdicts("1" + std::string(checker::kReadBlock, ' ') + "\r\n2", "1\n2\n", 3);
}

// Tens of thousands of lines, several read blocks of each file, with a
// difference now and then: an overflow of the block or a line lost between
// blocks shows under the sanitizers.
TEST(LineCompare, FilesOfManyBlocks) {
    std::string output;
    std::string solution;
    constexpr int kLines = 40000;
    for (int i = 1; i <= kLines; ++i) {
        const std::string line = std::to_string(i) + " 1 3 2 " + std::to_string(i % 7);
        output += line + (i % 3 == 0 ? "\r\n" : "\n");
        solution += (i % 1000 == 0 ? line + "x" : line) + "\n";
    }
    ASSERT_GT(output.size(), 4 * checker::kReadBlock);
    expect_model_verdicts(output, solution, kLines);
}

// Long lines whose two files' read blocks end at different offsets (a
// first line of other lengths before them): the common run past the shown
// bytes stops at the shorter block, so a difference just past either
// block's end is seen, and none is made up from bytes not yet read.
TEST(LineCompare, LongLinesWithBlocksEndingApart) {
    const std::string long_line(2 * checker::kReadBlock + 100, 'x');
    for (const std::size_t shift : {1u, 7u, 100u, 2049u}) {
        const std::string output_start = "1\n", solution_start = std::string(1 + shift, '1') + "\n";
        // Where the solution's first block ends, and the output's, within
        // the long line.
        const std::size_t solution_end = checker::kReadBlock - solution_start.size();
        const std::size_t output_end = checker::kReadBlock - output_start.size();
        for (const std::size_t at : {solution_end - 1, solution_end, solution_end + 1, output_end - 1, output_end,
                                     output_end + 1, solution_end + checker::kReadBlock}) {
            std::string changed = long_line;
            changed[at] = 'y';
            for (const auto& [output_line, solution_line] :
                 {std::pair{long_line, long_line}, std::pair{changed, long_line}, std::pair{long_line, changed}}) {
                expect_model_verdicts(output_start + output_line + "\n2\n", solution_start + solution_line + "\n2\n", 3);
                expect_model_verdicts(solution_start + output_line + "\n2\n", output_start + solution_line + "\n2\n", 3);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Past the shown bytes, a carriage return ends the common run on either
// side: before a line feed it belongs to the line end, before a blank to
// the line.
TEST(LineCompare, CarriageReturnsPastTheShownBytes) {
    const std::string line(60, 'A');
    for (const char* const tail : {"\r \n", "\r\r\n", "\r  \n", "\rB\n"}) {
        expect_model_verdicts(line + "\r\n2\n", line + tail + "2\n", 2);
        expect_model_verdicts(line + tail + "2\n", line + "\r\n2\n", 2);
        if (HasFatalFailure()) return;
    }
}

TEST(LineCompare, CarriageReturnLineFeedSplitAcrossBlocks) {
    // The carriage return is the last byte of the first block.
    const std::string first(checker::kReadBlock - 1, 'a');
    expect_model_verdicts(first + "\r\nb\n", first + "\nb\n", 2);
    expect_model_verdicts(first + "\nb\n", first + "\r\nb\n", 2);
    expect_model_verdicts(first + "\r\nb\n", first + "\r\nc\n", 2);
    // A carriage return at a block's end that is not followed by a line feed.
    expect_model_verdicts(first + "\rb\n", first + "\nb\n", 2);
}

// Collects the report lines that compare_lines writes.
struct ReportText {
    std::string text;
    void write(const char* data, std::size_t size) { text.append(data, size); }
};

struct ComparisonCase {
    const char* name;
    std::string output;
    std::string solution;
    int output_failing_read;  // reads of 2 bytes each, counted from 0
    int solution_failing_read;
    std::int32_t count;
    std::string report;
    checker::Outcome outcome;
};

void PrintTo(const ComparisonCase& c, std::ostream* out) { *out << c.name; }

class Comparisons : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Comparisons, ReportAndOutcome) {
    const ComparisonCase& c = GetParam();
    reference::StringSource output_file(c.output, 2, c.output_failing_read);
    reference::StringSource solution_file(c.solution, 2, c.solution_failing_read);
    checker::LineSource output(output_file);
    checker::LineSource solution(solution_file);
    ReportText report;
    EXPECT_EQ(checker::compare_lines(output, solution, 1, c.count, report), c.outcome);
    EXPECT_EQ(report.text, c.report);
}

constexpr int kOk = reference::StringSource::kNeverFails;
using checker::Outcome;

INSTANTIATE_TEST_SUITE_P(
    LineCompare, Comparisons,
    ::testing::Values(
        ComparisonCase{"agree", "1\n2\n", "1\n2\n", kOk, kOk, 2, "1) \"1\"  \"1\"\n2) \"2\"  \"2\"\n",
                       Outcome::kAllAgree},
        ComparisonCase{"differ", "1\n2\n", "1\n3\n", kOk, kOk, 2,
                       "1) \"1\"  \"1\"\n2) \"2\"  \"3\" ***\n", Outcome::kSomeDiffer},
        // A read error is never taken for the end of the file: the pair it
        // broke is not reported and no verdict is given.
        ComparisonCase{"output_fails_on_line_2", "1\n2\n", "1\n2\n", 1, kOk, 2, "1) \"1\"  \"1\"\n",
                       Outcome::kOutputUnreadable},
        ComparisonCase{"solution_fails_at_once", "1\n", "1\n", kOk, 0, 1, "", Outcome::kSolutionUnreadable},
        ComparisonCase{"both_fail_output_named", "1\n2\n", "1\n2\n", 1, 1, 2, "1) \"1\"  \"1\"\n",
                       Outcome::kOutputUnreadable},
        ComparisonCase{"solution_fails_mid_line", "12345\n", "12345\n", kOk, 1, 1, "",
                       Outcome::kSolutionUnreadable},
        // A failure after the last compared line is never reached.
        ComparisonCase{"failure_past_the_count", "1\n2\n", "1\n2\n", 1, 1, 1, "1) \"1\"  \"1\"\n",
                       Outcome::kAllAgree}),
    [](const ::testing::TestParamInfo<ComparisonCase>& row) { return std::string(row.param.name); });

TEST(LineCompare, LineNumbersEndAtTheLargestCount) {
    reference::StringSource output_file("a\nb\nc\n");
    reference::StringSource solution_file("a\nx\nc\n");
    checker::LineSource output(output_file);
    checker::LineSource solution(solution_file);
    ReportText report;
    EXPECT_EQ(checker::compare_lines(output, solution, 2147483646, 2147483647, report), Outcome::kSomeDiffer);
    EXPECT_EQ(report.text, "2147483646) \"a\"  \"a\"\n2147483647) \"b\"  \"x\" ***\n");
}

// Compares the one line of each text, handed out a byte at a time, and says
// how far each file was read.
struct LastLineRun {
    LastLineRun(const std::string& output_line, const std::string& solution_line)
        : output_file(output_line, 1), solution_file(solution_line, 1) {
        checker::LineSource output(output_file);
        checker::LineSource solution(solution_file);
        outcome = checker::compare_lines(output, solution, 1, 1, report);
    }
    reference::StringSource output_file;
    reference::StringSource solution_file;
    ReportText report;
    checker::Outcome outcome;
};

TEST(LineCompare, LastLineStopsReadingOnceKnownToDiffer) {
    // On a pipe the rest of a differing last line may never arrive, and
    // nothing after its shown bytes changes the report.
    const std::string output_line(100, 'x');
    const std::string solution_line = std::string(60, 'x') + std::string(40, 'y');
    const LastLineRun late(output_line, solution_line + "\n");
    EXPECT_EQ(late.outcome, Outcome::kSomeDiffer);
    // The two lines agree on their first 60 bytes, so both are read that far.
    EXPECT_EQ(late.output_file.consumed(), 61u);
    EXPECT_EQ(late.solution_file.consumed(), 61u);
    EXPECT_EQ(late.report.text,
              std::string("1) \"") + output_line.substr(0, 49) + "\"  \"" + solution_line.substr(0, 49) + "\" ***\n");

    // A line that differs early stops at its 49th byte.
    const LastLineRun early(std::string(100, 'a'), std::string(100, 'b'));
    EXPECT_EQ(early.outcome, Outcome::kSomeDiffer);
    EXPECT_EQ(early.output_file.consumed(), 49u);
    EXPECT_EQ(early.solution_file.consumed(), 49u);

    // A line that agrees, or whose rest is blanks, is read to its end.
    const LastLineRun blanks(std::string("ab") + std::string(60, ' ') + "\nnext", "ab\nnext");
    EXPECT_EQ(blanks.outcome, Outcome::kAllAgree);
    EXPECT_EQ(blanks.output_file.consumed(), 63u);
}

struct CountCase {
    std::string input;
    std::optional<std::int32_t> count;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class TicketCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(TicketCounts, NineteenthNumberOfTheInput) {
    std::istringstream input(GetParam().input);
    EXPECT_EQ(checker::read_ticket_count(input), GetParam().count);
}

const std::string kDraws = "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n";

// Counts and draw numbers that need more than 16 bits, the 32-bit limits,
// and inputs that hold no nineteenth number.
INSTANTIATE_TEST_SUITE_P(
    LineCompare, TicketCounts,
    ::testing::Values(CountCase{kDraws + "40000\n", 40000}, CountCase{kDraws + "-70000", -70000},
                      CountCase{"100000 -70000 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 70000", 70000},
                      CountCase{kDraws + "+0002147483647 1 2", 2147483647},
                      CountCase{kDraws + "-2147483648", -2147483648LL}, CountCase{kDraws + "0x10", 0},
                      CountCase{kDraws + "2147483648", std::nullopt}, CountCase{kDraws + "x", std::nullopt},
                      CountCase{kDraws, std::nullopt},
                      CountCase{"1 2 3 4 5 6 4 5 6 7 8 9 10 11 12 13 14 x 3", std::nullopt}));

TEST(Report, LayoutOfAgreeingAndDifferingPairs) {
    checker::ShownText output;
    checker::ShownText solution;
    for (char c : std::string("2  ")) output.keep(c);
    for (char c : std::string("2\"")) solution.keep(c);
    char line[checker::kReportMax];
    EXPECT_EQ(std::string(line, checker::format_report(line, 2147483647, output, solution, false)),
              "2147483647) \"2  \"  \"2\"\" ***\n");
    EXPECT_EQ(std::string(line, checker::format_report(line, 1, output, output, true)), "1) \"2  \"  \"2  \"\n");
}

}  // namespace
