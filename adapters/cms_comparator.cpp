// cms_comparator INPUT ANSWER OUTPUT: answer_checker's judging as a checker
// of CMS, which runs it alone in a sandbox holding its three files (note the
// order: the reference ANSWER before the contestant's OUTPUT). It needs
// nothing beside it: the comparison is built in.
//
// Standard output: the score, "1.0" for a correct output, "0.0" for a wrong
// or missing one. Standard error: "translate:success" or "translate:wrong"
// (CMS shows its translation to the contestant), then the short feedback:
// the score line and verdict of answer_checker, how many lines differ and
// the first that does, its bytes shown printable (judgement.hpp). Exit
// status 0; a judge error (INPUT or ANSWER unreadable, no ticket count in
// INPUT) writes no score, one line on standard error and exit status 1,
// which CMS takes for a failed evaluation.
#include <cstdio>

#include "judgement.hpp"

namespace {

constexpr char kUsage[] = "usage: cms_comparator INPUT ANSWER OUTPUT\n";
constexpr int kJudgeError = 1;

bool say(const char* score, const char* message, const std::string& details) {
    return std::fputs(score, stdout) >= 0 && std::fputs(message, stderr) >= 0 &&
           std::fputs(details.c_str(), stderr) >= 0 && std::fflush(stdout) == 0 && std::fflush(stderr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs(kUsage, stderr);
        return kJudgeError;
    }
    const adapter::Judgement judgement = adapter::judge(argv[1], argv[3], -1, argv[2]);
    bool said = false;
    switch (judgement.verdict) {
    case adapter::Verdict::kCorrect: said = say("1.0\n", "translate:success\n", adapter::feedback(judgement)); break;
    case adapter::Verdict::kWrong:
    case adapter::Verdict::kNoOutput: said = say("0.0\n", "translate:wrong\n", adapter::feedback(judgement)); break;
    case adapter::Verdict::kJudgeError:
        std::fprintf(stderr, "cms_comparator: %s\n", judgement.problem.c_str());
        return kJudgeError;
    }
    return said ? 0 : kJudgeError;
}
