#include "testlib_call.hpp"

#include <algorithm>
#include <iterator>

namespace adapter {

namespace {

constexpr char kXmlFlag[] = "-appes";
constexpr const char* kPolygonOptions[] = {"--testset", "--group"};

bool is_polygon_option(const std::string& word) {
    return std::find(std::begin(kPolygonOptions), std::end(kPolygonOptions), word) != std::end(kPolygonOptions);
}

const char* outcome_name(TestlibOutcome outcome) {
    switch (outcome) {
    case TestlibOutcome::kOk: return "accepted";
    case TestlibOutcome::kWrongAnswer: return "wrong-answer";
    case TestlibOutcome::kPresentationError: return "presentation-error";
    case TestlibOutcome::kFail: return "fail";
    }
    return "fail";
}

std::string xml_escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::optional<TestlibCall> parse_testlib_call(std::vector<std::string> arguments) {
    std::size_t first = 0;
    while (first + 1 < arguments.size() && is_polygon_option(arguments[first])) first += 2;
    arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(first));
    if (arguments.size() < 3 || arguments.size() > 5) return std::nullopt;
    if (arguments.size() == 5 && arguments[4] != kXmlFlag) return std::nullopt;
    TestlibCall call{arguments[0], arguments[1], arguments[2], std::nullopt, arguments.size() == 5};
    if (arguments.size() >= 4) call.result = arguments[3];
    return call;
}

std::string testlib_result(TestlibOutcome outcome, const std::string& message, bool xml) {
    if (!xml) return message + "\n";
    return std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"") +
           outcome_name(outcome) + "\">" + xml_escaped(message) + "</result>\n";
}

}  // namespace adapter
