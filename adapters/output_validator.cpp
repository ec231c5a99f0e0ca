// output_validator INPUT ANSWER FEEDBACK_DIR [ARGS...] < program_output:
// answer_checker's judging as an output validator of the Kattis problem
// format (as DOMjudge and the other judges that take the format call one).
// The program's output is read from standard input through the descriptor
// it already is, whatever kind of file and whoever's (it is never opened
// again by a path), as it arrives.
//
// FEEDBACK_DIR/judgemessage.txt gets the short feedback: answer_checker's
// score line and verdict, how many lines differ and the first that does,
// its bytes shown printable (judgement.hpp; a few hundred bytes, whatever
// the output's size); a link planted under that name is replaced, not
// written through. Exit status: 42 for a correct
// output, 43 for a wrong one; a judge error (INPUT or ANSWER unreadable, no
// ticket count in INPUT, no FEEDBACK_DIR, standard input unreadable) is
// neither: one line on standard error and exit status 1. ARGS are accepted
// and ignored.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "judgement.hpp"

namespace {

constexpr char kUsage[] = "usage: output_validator INPUT ANSWER FEEDBACK_DIR [ARGS...] < program_output\n";
constexpr char kMessageFile[] = "/judgemessage.txt";
constexpr int kAccepted = 42;
constexpr int kRejected = 43;
constexpr int kJudgeError = 1;
constexpr int kStdin = 0;

int judge_error(const std::string& problem) {
    std::fprintf(stderr, "output_validator: %s\n", problem.c_str());
    return kJudgeError;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return kJudgeError;
    }
    const std::string feedback_dir = argv[3];
    struct stat info {};
    if (::stat(feedback_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return judge_error("no feedback folder: " + feedback_dir);
    const adapter::Judgement judgement = adapter::judge(argv[1], "on standard input", kStdin, argv[2]);
    if (judgement.verdict == adapter::Verdict::kJudgeError) return judge_error(judgement.problem);
    if (!adapter::write_file_replacing(feedback_dir + kMessageFile, adapter::feedback(judgement)))
        return judge_error("cannot write " + feedback_dir + kMessageFile);
    return judgement.verdict == adapter::Verdict::kCorrect ? kAccepted : kRejected;
}
