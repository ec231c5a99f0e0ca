// The checker's streaming comparison against a model that holds whole lines:
// split on line feeds, drop a carriage return right before a line feed,
// strip trailing blanks, compare what is left; a missing line is empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_compare.hpp"
#include "line_model.hpp"
#include "report.hpp"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

FilePtr file_holding(const std::string& bytes) {
    FilePtr file(std::tmpfile(), &std::fclose);
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

std::string shown(const checker::ShownText& text) {
    return std::string(text.bytes, static_cast<std::size_t>(text.length));
}

void expect_model_verdicts(const std::string& output_bytes, const std::string& solution_bytes,
                           std::size_t count) {
    const auto output_model = reference::lines_of(output_bytes);
    const auto solution_model = reference::lines_of(solution_bytes);
    FilePtr output_file = file_holding(output_bytes);
    FilePtr solution_file = file_holding(solution_bytes);
    auto output = std::make_unique<checker::LineSource>(output_file.get());
    auto solution = std::make_unique<checker::LineSource>(solution_file.get());
    checker::ShownText output_text;
    checker::ShownText solution_text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string want_output = reference::line_at(output_model, i);
        const std::string want_solution = reference::line_at(solution_model, i);
        const bool agree = checker::next_lines_agree(*output, *solution, output_text, solution_text);
        ASSERT_EQ(agree, reference::lines_agree(want_output, want_solution))
            << "line " << i + 1 << " of output \"" << output_bytes << "\" and solution \""
            << solution_bytes << "\"";
        ASSERT_EQ(shown(output_text), want_output.substr(0, checker::kShownMax));
        ASSERT_EQ(shown(solution_text), want_solution.substr(0, checker::kShownMax));
    }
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
        expect_model_verdicts(output, solution, random() % 12);
        if (HasFatalFailure()) return;
    }
}

TEST(LineCompare, LinesLongerThanABlock) {
    const std::string long_line(3 * checker::kReadBlock + 7, 'x');
    expect_model_verdicts(long_line + "\r\nnext\n", long_line + "\nnext\n", 3);
    expect_model_verdicts(long_line + "y\n2\n", long_line + "z\n2\n", 2);
    expect_model_verdicts("1" + std::string(checker::kReadBlock, ' ') + "\r\n2", "1\n2\n", 3);
}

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
