// What the judging systems' adapters share: one judging by the checker's own
// comparison, in this process (nothing to find beside the adapter, no
// temporary file), and the short feedback that each system shows its jury,
// the program's bytes in it shown printable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    std::string first_difference;    // the first marked report line, no line feed, its texts shown (below)
    std::string problem;             // kNoOutput, kJudgeError: what, in one line
};

// Judges the output (open on output_fd, or opened from output_path when
// output_fd is negative) against the solution, for the ticket count of the
// input. Reads each file once, streaming, in constant memory.
Judgement judge(const char* input_path, const char* output_path, int output_fd, const char* solution_path);

// As judge, writing the checker's whole report to report_fd as well: a
// line per compared pair, then its score line and verdict line (where no
// judgement could be made, the score line and the problem). A report that
// cannot be written is a judge error.
Judgement judge_with_report(const char* input_path, const char* output_path, const char* solution_path,
                            int report_fd);

// The checker's score line and verdict line, how many lines differ, and
// the first report line that differs, its texts shown printable: a few
// hundred bytes whatever the output's size, each part on its own line.
std::string feedback(const Judgement& judgement);

// Writes text as the file at path, replacing whatever has that name (a
// planted link included) instead of writing through it. False on failure.
bool write_file_replacing(const std::string& path, const std::string& text);

// The program's bytes as the adapters' feedback shows them: a judge's
// terminal or web page gets printable text only, never a byte that it could
// take for a control (a title, a cleared screen, a cut-off message).
//
// Shown as themselves: the printable ASCII bytes 0x20-0x7E but the
// backslash, and every well-formed UTF-8 character of two to four bytes but
// the C1 controls U+0080-U+009F. Shown as the four characters \xHH (two
// lowercase hex digits): every other byte, that is the controls 0x00-0x1F
// and 0x7F, the bytes of a C1 control, and each byte that is not part of a
// well-formed UTF-8 character. The backslash is shown as \\, so that the
// shown text reads back to the bytes unambiguously.

// At most this many shown characters of one text: as many as the checker
// keeps bytes of a line, so that a line of plain text is shown as the
// checker's own report shows it. An escape counts as its four characters, a
// UTF-8 character as one; neither is ever cut.
inline constexpr std::size_t kShownWidth = 49;

// The bytes, shown, up to kShownWidth characters. `cut` says the bytes are
// the start of a longer line: a character they end in the middle of is left
// out rather than shown as escapes, since its missing bytes were never read.
std::string shown_text(std::string_view bytes, bool cut);

// A marked report line of the checker, N) "OUTPUT"  "SOLUTION" *** (no line
// feed), with both texts shown. Where a text itself holds the separator the
// split is not unique; the first split that fits the checker's lengths is
// taken: the same bytes are shown, only where each text is cut may differ.
std::string shown_report_line(std::string_view line);

}  // namespace adapter
