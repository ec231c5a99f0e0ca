// answer_checker INPUT OUTPUT SOLUTION: judges a ticket scorer's OUTPUT file
// against the SOLUTION file for the scorer's INPUT file. It compares as many
// lines as the input's ticket count, writes one report line per pair, then
// the score line ("10" when every pair agrees, else "0") and a verdict line.
// Argument and file errors are reported on standard output too, and the exit
// status is 0, with nothing on standard error; only when standard output
// itself fails does the run end at once, with one line on standard error and
// exit status 1. Standard input is not read.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "comparison.hpp"
#include "file_io.hpp"
#include "line_source.hpp"
#include "report.hpp"
#include "ticket_count.hpp"

namespace {

constexpr char kArgumentError[] = "Argument error \n";
constexpr char kCannotOpenInput[] = "Cannot open input file ";
constexpr char kCannotOpenOutput[] = "Cannot open output file ";
constexpr char kCannotOpenSolution[] = "Cannot open solution file ";
constexpr char kCannotReadCount[] = "Cannot read ticket count from input file ";
constexpr char kCannotReadOutput[] = "Cannot read output file ";
constexpr char kCannotReadSolution[] = "Cannot read solution file ";
using checker::kCorrect;
using checker::kFullScore;
using checker::kNoScore;
using checker::kWrong;
constexpr char kCannotWrite[] = "cannot write standard output";
constexpr int kArguments = 3;
constexpr int kWriteFailureStatus = 1;

// Each call is one write of a whole line, so a reader of the report never
// sees half a line. A report that cannot be delivered must not end in a run
// that looks successful.
void emit(const char* text, std::size_t length) {
    if (const int error = checker::write_stdout(text, length); error != 0) {
        checker::report_failure(kCannotWrite, error);
        std::exit(kWriteFailureStatus);
    }
}

template <std::size_t N>
void emit(const char (&text)[N]) {
    emit(text, N - 1);
}

struct StdoutSink {
    void write(const char* data, std::size_t size) { emit(data, size); }
};

void emit_failure(const char* message, const char* path) {
    emit(kNoScore);
    const std::string line = std::string(message) + path + '\n';
    emit(line.data(), line.size());
}

// A directory opens like a file on some systems but holds no lines.
bool names_directory(const char* path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

int open_lines_file(const char* path) {
    return names_directory(path) ? checker::kNoFile : checker::open_for_reading(path);
}

bool open_input(const char* path, std::ifstream& input) {
    if (names_directory(path)) return false;
    input.open(path, std::ios::binary);
    return input.is_open();
}

checker::Outcome compare_files(std::int32_t count, int output_file, int solution_file) {
    checker::FileSource output_bytes(output_file);
    checker::FileSource solution_bytes(solution_file);
    checker::LineSource output(output_bytes);
    checker::LineSource solution(solution_bytes);
    StdoutSink sink;
    return checker::compare_lines(output, solution, 1, count, sink);
}

}  // namespace

int main(int argc, char** argv) {
    checker::use_binary_mode();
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
    const int output = open_lines_file(output_path);
    if (output == checker::kNoFile) {
        emit_failure(kCannotOpenOutput, output_path);
        input.close();
        return 0;
    }
    const int solution = open_lines_file(solution_path);
    if (solution == checker::kNoFile) {
        emit_failure(kCannotOpenSolution, solution_path);
        checker::close_file(output);
        input.close();
        return 0;
    }

    // Without a count no verdict can be given: any guess would let a broken
    // input file pass every output.
    const auto count = checker::read_ticket_count(input);
    const checker::Outcome outcome = count ? compare_files(*count, output, solution) : checker::Outcome::kSomeDiffer;
    input.close();
    checker::close_file(output);
    checker::close_file(solution);

    if (!count)
        emit_failure(kCannotReadCount, input_path);
    else if (outcome == checker::Outcome::kOutputUnreadable)
        emit_failure(kCannotReadOutput, output_path);
    else if (outcome == checker::Outcome::kSolutionUnreadable)
        emit_failure(kCannotReadSolution, solution_path);
    else if (outcome == checker::Outcome::kAllAgree) {
        emit(kFullScore);
        emit(kCorrect);
    } else {
        emit(kNoScore);
        emit(kWrong);
    }
    return 0;
}
