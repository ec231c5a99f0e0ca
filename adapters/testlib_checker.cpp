// testlib_checker [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER
//                 [RESULT [-appes]]
// answer_checker's judging as a checker in the testlib convention
// (Codeforces, Polygon and the judges that follow it): INPUT is the test's
// input, OUTPUT the program's output, ANSWER the reference output.
//
// Exit status: 0 accepted ("ok"), 1 wrong answer, 2 presentation error (no
// OUTPUT file: the program wrote none), 3 judge failure ("FAIL": INPUT or
// ANSWER unreadable, no ticket count in INPUT, or a wrong number of
// arguments). The message, one line, says why: for a wrong answer how many
// lines differ and the first report line that does, its bytes shown
// printable (judgement.hpp). It goes to standard error, or with RESULT to
// that file instead (testlib's XML result with -appes), replacing a link of
// that name rather than writing through it.
#include <cstdio>
#include <string>
#include <vector>

#include "judgement.hpp"
#include "testlib_call.hpp"

namespace {

using adapter::TestlibOutcome;

constexpr char kUsage[] =
    "FAIL usage: testlib_checker [--testset NAME] [--group NAME] INPUT OUTPUT ANSWER [RESULT [-appes]]\n";

struct Answer {
    TestlibOutcome outcome;
    std::string message;
};

Answer answer_for(const adapter::Judgement& judgement) {
    switch (judgement.verdict) {
    case adapter::Verdict::kCorrect:
        return {TestlibOutcome::kOk, "ok " + std::to_string(judgement.compared) + " lines agree"};
    case adapter::Verdict::kWrong:
        return {TestlibOutcome::kWrongAnswer, "wrong answer " + std::to_string(judgement.differing) + " of " +
                                                  std::to_string(judgement.compared) + " lines differ; first: " +
                                                  judgement.first_difference};
    case adapter::Verdict::kNoOutput:
        return {TestlibOutcome::kPresentationError, "wrong output format " + judgement.problem};
    case adapter::Verdict::kJudgeError: break;
    }
    return {TestlibOutcome::kFail, "FAIL " + judgement.problem};
}

}  // namespace

int main(int argc, char** argv) {
    const auto call = adapter::parse_testlib_call(std::vector<std::string>(argv + 1, argv + argc));
    if (!call) {
        std::fputs(kUsage, stderr);
        return static_cast<int>(TestlibOutcome::kFail);
    }
    const Answer answer = answer_for(adapter::judge(call->input.c_str(), call->output.c_str(), -1, call->answer.c_str()));
    if (call->result) {
        if (!adapter::write_file_replacing(*call->result, adapter::testlib_result(answer.outcome, answer.message, call->xml))) {
            std::fprintf(stderr, "FAIL cannot write the result file %s\n", call->result->c_str());
            return static_cast<int>(TestlibOutcome::kFail);
        }
    } else {
        std::fprintf(stderr, "%s\n", answer.message.c_str());
    }
    return static_cast<int>(answer.outcome);
}
