// What the judging systems' adapters share: one judging by the checker's own
// comparison, in this process (nothing to find beside the adapter, no
// temporary file), and the short feedback that each system shows its jury.
#pragma once

#include <cstdint>
#include <string>

namespace adapter {

enum class Verdict {
    kCorrect,    // every compared pair agrees
    kWrong,      // some pair differs
    kNoOutput,   // the program's output file cannot be opened: the program's fault
    kJudgeError, // the input, the answer or the output cannot be read, or the input has no ticket count
};

struct Judgement {
    Verdict verdict = Verdict::kJudgeError;
    std::int64_t compared = 0;       // report lines
    std::int64_t differing = 0;      // of them, marked
    std::string first_difference;    // the first marked report line, without its line feed
    std::string problem;             // kNoOutput, kJudgeError: what, in one line
};

// Judges the output (open on output_fd, or opened from output_path when
// output_fd is negative) against the solution, for the ticket count of the
// input. Reads each file once, streaming, in constant memory.
Judgement judge(const char* input_path, const char* output_path, int output_fd, const char* solution_path);

// The checker's score line and verdict line, how many lines differ, and
// the first report line that differs: a few hundred bytes whatever the
// output's size, each part on its own line.
std::string feedback(const Judgement& judgement);

// Writes text as the file at path, replacing whatever has that name (a
// planted link included) instead of writing through it. False on failure.
bool write_file_replacing(const std::string& path, const std::string& text);

}  // namespace adapter
