// How a testlib-style checker is called and answers: the arguments as
// testlib takes them (Polygon's leading "--testset NAME" and "--group NAME"
// pairs, then INPUT OUTPUT ANSWER, then an optional RESULT file and the
// "-appes" flag for its XML form), and the result file's text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace adapter {

struct TestlibCall {
    std::string input, output, answer;
    std::optional<std::string> result;  // where the verdict goes instead of standard error
    bool xml = false;                   // -appes: testlib's XML result
};

// The call, or nothing for a wrong number of arguments (testlib's 3).
std::optional<TestlibCall> parse_testlib_call(std::vector<std::string> arguments);

// testlib's exit statuses and the outcomes its XML result names.
enum class TestlibOutcome { kOk = 0, kWrongAnswer = 1, kPresentationError = 2, kFail = 3 };

// The result file's text: the message and a line feed, or with xml the
// one-line XML result, the message escaped.
std::string testlib_result(TestlibOutcome outcome, const std::string& message, bool xml);

}  // namespace adapter
