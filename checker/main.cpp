// answer_checker INPUT OUTPUT SOLUTION: judges a ticket scorer's OUTPUT file
// against the SOLUTION file for the scorer's INPUT file. It compares as many
// lines as the input's ticket count, writes one report line per pair, then
// the score line ("10" when every pair agrees, else "0") and a verdict line.
// Argument and file errors are reported on standard output too; nothing goes
// to standard error, standard input is not read, and the exit status is 0.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "line_compare.hpp"
#include "line_source.hpp"
#include "report.hpp"
#include "ticket_count.hpp"

namespace {

constexpr char kArgumentError[] = "Argument error \n";
constexpr char kCannotOpenInput[] = "Cannot open input file ";
constexpr char kCannotOpenOutput[] = "Cannot open output file ";
constexpr char kCannotOpenSolution[] = "Cannot open solution file ";
constexpr char kCannotReadCount[] = "Cannot read ticket count from input file ";
constexpr char kCorrect[] = "Correct solution \n";
constexpr char kWrong[] = "Wrogn output \n";
constexpr char kFullScore[] = "10\n";
constexpr char kNoScore[] = "0\n";
constexpr int kArguments = 3;

// Standard output is unbuffered, so each call is one write of a whole line:
// a reader of the report never sees half a line.
void emit(const char* text, std::size_t length) { std::fwrite(text, 1, length, stdout); }

template <std::size_t N>
void emit(const char (&text)[N]) {
    emit(text, N - 1);
}

void emit_failure(const char* message, const char* path) {
    emit(kNoScore);
    std::string line = message;
    line += path;
    line += '\n';
    emit(line.data(), line.size());
}

// A directory opens like a file on some systems but holds no lines.
bool names_directory(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::FILE* open_for_reading(const char* path) {
    if (names_directory(path)) return nullptr;
    // Binary, and line ends are handled by LineSource, so every platform
    // gives the same verdict for the same bytes.
    return std::fopen(path, "rb");
}

bool open_input(const char* path, std::ifstream& input) {
    if (names_directory(path)) return false;
    input.open(path, std::ios::binary);
    return input.is_open();
}

// Compares `count` lines of the two files, reporting each pair; returns
// whether all of them agreed.
bool compare_lines(std::int32_t count, std::FILE* output_file, std::FILE* solution_file) {
    checker::LineSource output(output_file);
    checker::LineSource solution(solution_file);
    checker::ShownText output_text;
    checker::ShownText solution_text;
    char report[checker::kReportMax];
    bool all_agree = true;
    // A wider line number, so that a count of 2147483647 ends the loop.
    for (std::int64_t line = 1; line <= count; ++line) {
        const bool agree = checker::next_lines_agree(output, solution, output_text, solution_text);
        all_agree = all_agree && agree;
        emit(report, checker::format_report(report, line, output_text, solution_text, agree));
    }
    return all_agree;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != kArguments + 1) {
        emit(kArgumentError);
        return 0;
    }
    const char* const input_path = argv[1];
    const char* const output_path = argv[2];
    const char* const solution_path = argv[3];

    std::ifstream input;
    if (!open_input(input_path, input)) {
        emit_failure(kCannotOpenInput, input_path);
        return 0;
    }
    std::FILE* const output = open_for_reading(output_path);
    if (output == nullptr) {
        emit_failure(kCannotOpenOutput, output_path);
        input.close();
        return 0;
    }
    std::FILE* const solution = open_for_reading(solution_path);
    if (solution == nullptr) {
        emit_failure(kCannotOpenSolution, solution_path);
        std::fclose(output);
        input.close();
        return 0;
    }

    // Without a count no verdict can be given: any guess would let a broken
    // input file pass every output.
    const auto count = checker::read_ticket_count(input);
    const bool all_agree = count && compare_lines(*count, output, solution);
    input.close();
    std::fclose(output);
    std::fclose(solution);

    if (!count) {
        emit_failure(kCannotReadCount, input_path);
    } else if (all_agree) {
        emit(kFullScore);
        emit(kCorrect);
    } else {
        emit(kNoScore);
        emit(kWrong);
    }
    return 0;
}
