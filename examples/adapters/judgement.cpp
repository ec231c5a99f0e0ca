/*
 * Opens the input, the answer and the output in that order, takes the ticket count from the input,
 * and streams output and answer through the checker's line comparison. A sink tallies the report
 * lines straight into the Judgement as they arrive, and the comparison's outcome then sets the
 * verdict. Failures instead return a fresh Judgement with one line of explanation. The result is
 * meant to go through feedback for its text, which write_file_replacing can store.
 */
#include "judgement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "comparison.hpp"
#include "file_io.hpp"
#include "line_source.hpp"
#include "report.hpp"
#include "ticket_count.hpp"

namespace adapter {

namespace {

constexpr char kMarkedEnd[] = " ***\n";

// Counts the report lines and keeps the first marked one; the rest of the
// report is not kept.
struct FeedbackSink {
    Judgement& judgement;
    void write(const char* data, std::size_t size) {
        // Calls are counted, not line feeds, so the total is right only while each call carries
        // one whole report line.
        ++judgement.compared;
        // Leaves out the terminating null: a blank, three stars and a line feed make 5. The size
        // test comes first so that the comparison never starts before the buffer.
        const std::size_t mark = sizeof kMarkedEnd - 1;
        if (size < mark || std::memcmp(data + size - mark, kMarkedEnd, mark) != 0) return;
        if (judgement.differing++ == 0) judgement.first_difference.assign(data, size - 1);
    }
};

bool is_directory(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// A directory can be opened for reading and fails only at the first read. Refusing it here makes a
// directory given as the output a missing output, not a judge error.
int open_file(const char* path) { return is_directory(path) ? checker::kNoFile : checker::open_for_reading(path); }

Judgement failure(Verdict verdict, const std::string& problem) {
    Judgement judgement;
    judgement.verdict = verdict;
    judgement.problem = problem;
    return judgement;
}

}  // namespace

Judgement judge(const char* input_path, const char* output_path, int output_fd, const char* solution_path) {
    std::ifstream input;
    if (!is_directory(input_path)) input.open(input_path, std::ios::binary);
    if (!input.is_open()) return failure(Verdict::kJudgeError, std::string("cannot open the input ") + input_path);
    const auto count = checker::read_ticket_count(input);
    if (!count) return failure(Verdict::kJudgeError, std::string("no ticket count in the input ") + input_path);
    const int solution_file = open_file(solution_path);
    if (solution_file == checker::kNoFile)
        return failure(Verdict::kJudgeError, std::string("cannot open the answer ") + solution_path);
    // With a descriptor from the caller, output_path is used only in messages.
    const int output_file = output_fd >= 0 ? output_fd : open_file(output_path);
    if (output_file == checker::kNoFile) {
        // The answer is already open here, so this early return has to close it.
        checker::close_file(solution_file);
        return failure(Verdict::kNoOutput, std::string("no output file ") + output_path);
    }
    checker::FileSource output_bytes(output_file);
    checker::FileSource solution_bytes(solution_file);
    checker::LineSource output(output_bytes);
    checker::LineSource solution(solution_bytes);
    Judgement judgement;
    FeedbackSink sink{judgement};
    const checker::Outcome outcome = checker::compare_lines(output, solution, 1, *count, sink);
    // Both sources read through these descriptors, so closing waits for the comparison. A
    // descriptor passed in stays open for its owner.
    if (output_fd < 0) checker::close_file(output_file);
    checker::close_file(solution_file);
    switch (outcome) {
    case checker::Outcome::kAllAgree: judgement.verdict = Verdict::kCorrect; break;
    case checker::Outcome::kSomeDiffer: judgement.verdict = Verdict::kWrong; break;
    // Starting from a new Judgement drops the counts of a comparison that broke off halfway.
    case checker::Outcome::kOutputUnreadable:
        return failure(Verdict::kJudgeError, std::string("cannot read the output ") + output_path);
    case checker::Outcome::kSolutionUnreadable:
        return failure(Verdict::kJudgeError, std::string("cannot read the answer ") + solution_path);
    }
    return judgement;
}

std::string feedback(const Judgement& judgement) {
    switch (judgement.verdict) {
    case Verdict::kCorrect:
        return std::string(checker::kFullScore) + checker::kCorrect + std::to_string(judgement.compared) +
               " lines agree\n";
    case Verdict::kWrong: {
        std::string text = std::string(checker::kNoScore) + checker::kWrong + std::to_string(judgement.differing) +
                           " of " + std::to_string(judgement.compared) + " lines differ\n";
        if (!judgement.first_difference.empty()) text += "first: " + judgement.first_difference + "\n";
        return text;
    }
    case Verdict::kNoOutput: return std::string(checker::kNoScore) + checker::kWrong + judgement.problem + "\n";
    case Verdict::kJudgeError: break;
    }
    return judgement.problem + "\n";
}

bool write_file_replacing(const std::string& path, const std::string& text) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (file < 0 && errno == ELOOP) {
        // A link of that name: it goes, and a file of the adapter's own
        // takes its place.
        if (::unlink(path.c_str()) != 0) return false;
        // O_EXCL makes this fail if the name has been taken again since the unlink.
        file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    }
    if (file < 0) return false;
    struct stat info {};
    // Tested on the open descriptor, so the file checked is the file written; a device or pipe
    // gets no text.
    bool ok = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    const char* data = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        const ssize_t written = ::write(file, data, left);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, which keeps the loop from spinning.
        ok = written > 0;
        if (ok) {
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // Closing comes first in the expression so that the descriptor is released even after a failed
    // write.
    return ::close(file) == 0 && ok;
}

}  // namespace adapter
