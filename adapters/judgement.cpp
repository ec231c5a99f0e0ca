#include "judgement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "comparison.hpp"
#include "file_io.hpp"
#include "line_source.hpp"
#include "report.hpp"
#include "ticket_count.hpp"
#include "utf8_start.hpp"

namespace adapter {

namespace {

using text::kContinuationLow;
using text::Utf8;
using text::Utf8Start;
using text::utf8_start;

constexpr char kMarkedEnd[] = " ***\n";

// Writes all of the bytes to a file, through the checker's own loop.
bool write_fully(int fd, const char* data, std::size_t size) {
    const auto raw_write = [fd](const char* bytes, std::size_t count) { return static_cast<long>(::write(fd, bytes, count)); };
    return checker::write_all(data, size, raw_write, [] {}) == 0;
}

// The whole report, written to a descriptor in large pieces.
class ReportWriter {
public:
    explicit ReportWriter(int fd) : fd_(fd) {}
    void add(const char* data, std::size_t size) {
        if (fd_ < 0) return;
        if (used_ + size > sizeof buffer_) flush();
        if (size > sizeof buffer_) {
            put(data, size);
            return;
        }
        std::memcpy(buffer_ + used_, data, size);
        used_ += size;
    }
    void add(const std::string& text) { add(text.data(), text.size()); }
    // False when any write failed.
    bool flush() {
        put(buffer_, used_);
        used_ = 0;
        return ok_;
    }

private:
    void put(const char* data, std::size_t size) { ok_ = ok_ && write_fully(fd_, data, size); }
    int fd_;
    bool ok_ = true;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// Counts the report lines and keeps the first marked one, its texts shown
// printable; the rest of the report goes to the writer, where there is one.
struct FeedbackSink {
    Judgement& judgement;
    ReportWriter& report;
    void write(const char* data, std::size_t size) {
        report.add(data, size);
        ++judgement.compared;
        const std::size_t mark = sizeof kMarkedEnd - 1;
        if (size < mark || std::memcmp(data + size - mark, kMarkedEnd, mark) != 0) return;
        if (judgement.differing++ == 0) judgement.first_difference = shown_report_line({data, size - 1});
    }
};

bool is_directory(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int open_file(const char* path) { return is_directory(path) ? checker::kNoFile : checker::open_for_reading(path); }

Judgement failure(Verdict verdict, const std::string& problem) {
    Judgement judgement;
    judgement.verdict = verdict;
    judgement.problem = problem;
    return judgement;
}

// Showing bytes printable (the contract is in judgement.hpp).

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kEscapeWidth = 4;  // \xHH
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

static_assert(kShownWidth == static_cast<std::size_t>(checker::kShownMax),
              "a line of plain text is shown as the checker keeps it");

// What the next bytes of a text become: `read` bytes shown as `text`, which
// is `width` characters; nothing read where the text must stop.
struct Piece {
    std::string text;
    std::size_t width = 0;
    std::size_t read = 0;
};

Piece escaped(unsigned char c) { return {{'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, kEscapeWidth, 1}; }

Piece next_piece(std::string_view rest, bool cut) {
    const auto c = static_cast<unsigned char>(rest[0]);
    if (c == '\\') return {"\\\\", 2, 1};
    if (c >= kFirstPrintable && c < kDelete) return {std::string(1, static_cast<char>(c)), 1, 1};
    if (c < kContinuationLow) return escaped(c);
    const Utf8Start start = utf8_start(rest);
    switch (start.kind) {
    case Utf8::kShown: return {std::string(rest.substr(0, start.length)), 1, start.length};
    case Utf8::kUnfinished:
        if (cut) return {};
        break;
    case Utf8::kEscaped: break;
    }
    return escaped(c);
}

// The report's texts, split at the separator that leaves each no longer
// than the checker keeps.
struct Texts {
    std::string_view output, solution;
};

Texts split_texts(std::string_view texts) {
    constexpr std::string_view between = checker::kBetweenTexts;
    constexpr auto most = static_cast<std::size_t>(checker::kShownMax);
    std::size_t at = texts.find(between);
    while (at != std::string_view::npos && (at > most || texts.size() - at - between.size() > most))
        at = texts.find(between, at + 1);
    if (at == std::string_view::npos) return {texts, {}};
    return {texts.substr(0, at), texts.substr(at + between.size())};
}

bool is_cut(std::string_view text) { return text.size() == static_cast<std::size_t>(checker::kShownMax); }

Judgement judge_into(const char* input_path, const char* output_path, int output_fd, const char* solution_path,
                     ReportWriter& report) {
    std::ifstream input;
    if (!is_directory(input_path)) input.open(input_path, std::ios::binary);
    if (!input.is_open()) return failure(Verdict::kJudgeError, std::string("cannot open the input ") + input_path);
    const auto count = checker::read_ticket_count(input);
    if (!count) return failure(Verdict::kJudgeError, std::string("no ticket count in the input ") + input_path);
    const int solution_file = open_file(solution_path);
    if (solution_file == checker::kNoFile)
        return failure(Verdict::kJudgeError, std::string("cannot open the answer ") + solution_path);
    const int output_file = output_fd >= 0 ? output_fd : open_file(output_path);
    if (output_file == checker::kNoFile) {
        checker::close_file(solution_file);
        return failure(Verdict::kNoOutput, std::string("no output file ") + output_path);
    }
    checker::FileSource output_bytes(output_file);
    checker::FileSource solution_bytes(solution_file);
    checker::LineSource output(output_bytes);
    checker::LineSource solution(solution_bytes);
    Judgement judgement;
    FeedbackSink sink{judgement, report};
    const checker::Outcome outcome = checker::compare_lines(output, solution, 1, *count, sink);
    if (output_fd < 0) checker::close_file(output_file);
    checker::close_file(solution_file);
    switch (outcome) {
    case checker::Outcome::kAllAgree: judgement.verdict = Verdict::kCorrect; break;
    case checker::Outcome::kSomeDiffer: judgement.verdict = Verdict::kWrong; break;
    case checker::Outcome::kOutputUnreadable:
        return failure(Verdict::kJudgeError, std::string("cannot read the output ") + output_path);
    case checker::Outcome::kSolutionUnreadable:
        return failure(Verdict::kJudgeError, std::string("cannot read the answer ") + solution_path);
    }
    return judgement;
}

}  // namespace

Judgement judge(const char* input_path, const char* output_path, int output_fd, const char* solution_path) {
    ReportWriter none(-1);
    return judge_into(input_path, output_path, output_fd, solution_path, none);
}

Judgement judge_with_report(const char* input_path, const char* output_path, const char* solution_path,
                            int report_fd) {
    // As large as the report lines' own buffers: on the heap, not the stack.
    const auto report = std::make_unique<ReportWriter>(report_fd);
    Judgement judgement = judge_into(input_path, output_path, -1, solution_path, *report);
    switch (judgement.verdict) {
    case Verdict::kCorrect: report->add(std::string(checker::kFullScore) + checker::kCorrect); break;
    case Verdict::kWrong: report->add(std::string(checker::kNoScore) + checker::kWrong); break;
    case Verdict::kNoOutput:
    case Verdict::kJudgeError: report->add(std::string(checker::kNoScore) + judgement.problem + "\n"); break;
    }
    if (!report->flush() && judgement.verdict != Verdict::kJudgeError) {
        judgement.verdict = Verdict::kJudgeError;
        judgement.problem = "cannot write the report";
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
        file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    }
    if (file < 0) return false;
    struct stat info {};
    const bool ok = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && write_fully(file, text.data(), text.size());
    return ::close(file) == 0 && ok;
}

std::string shown_text(std::string_view bytes, bool cut) {
    std::string shown;
    std::size_t width = 0;
    while (!bytes.empty()) {
        const Piece piece = next_piece(bytes, cut);
        if (piece.read == 0 || width + piece.width > kShownWidth) break;
        shown += piece.text;
        width += piece.width;
        bytes.remove_prefix(piece.read);
    }
    return shown;
}

std::string shown_report_line(std::string_view line) {
    constexpr std::string_view after_number = checker::kAfterNumber;
    const std::string end = std::string(checker::kAfterTexts) + checker::kMismatchMark;
    const std::size_t open = line.find(after_number);
    if (open == std::string_view::npos || line.size() < open + after_number.size() + end.size() ||
        line.substr(line.size() - end.size()) != end)
        return shown_text(line, false);  // not a marked report line: shown as one text
    const std::size_t first = open + after_number.size();
    const Texts texts = split_texts(line.substr(first, line.size() - end.size() - first));
    return std::string(line.substr(0, first)) + shown_text(texts.output, is_cut(texts.output)) +
           checker::kBetweenTexts + shown_text(texts.solution, is_cut(texts.solution)) + end;
}

}  // namespace adapter
