// The runner's texts that carry what others wrote: the program's bytes in a
// message, shown printable, and the meta file's lines around them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "meta.hpp"

namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const Shown& row, std::ostream* out) { *out << row.name; }

class Printable : public testing::TestWithParam<Shown> {};

TEST_P(Printable, EscapesWhatATerminalCouldActOn) { EXPECT_EQ(runner::printable(GetParam().text), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, Printable,
    testing::Values(
        Shown{"plain", "bwrap: no such file", "bwrap: no such file"},
        Shown{"title_and_clear", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        Shown{"nul_tab_delete", std::string("a\0b\tc\x7f", 6), "a\\x00b\\x09c\\x7f"},
        // A backslash of the program's could otherwise fake an escape.
        Shown{"backslash", "\\x41", "\\\\x41"},
        // U+009B is a terminal's control sequence introducer, as ESC [.
        Shown{"c1_control", "a\xc2\x9b[2J", "a\\xc2\\x9b[2J"},
        Shown{"utf8_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        Shown{"lone_byte", "\xff", "\\xff"},
        Shown{"overlong_slash", "\xc0\xaf", "\\xc0\\xaf"},
        Shown{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        Shown{"beyond_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        Shown{"cut_at_the_end", "ok\xe2\x82", "ok\\xe2\\x82"}),
    [](const testing::TestParamInfo<Shown>& param_info) { return std::string(param_info.param.name); });

TEST(MetaMessage, StaysOneLineOfPrintableText) {
    runner::RunResult result;
    result.status = runner::Status::kInternalError;
    result.message = "the sandbox ended without a report: \x1b[2J\nstatus:OK";
    const std::string meta = runner::format_meta(result);
    EXPECT_NE(meta.find("message:the sandbox ended without a report: \\x1b[2J status:OK\n"), std::string::npos) << meta;
    EXPECT_EQ(meta.find("\nstatus:OK"), std::string::npos) << meta;
}

TEST(MetaUser, OnlyWhereTheRunHadOne) {
    runner::RunResult result;
    EXPECT_EQ(runner::format_meta(result).find("uid:"), std::string::npos);
    result.uid = 60002;
    EXPECT_NE(runner::format_meta(result).find("\nuid:60002\n"), std::string::npos);
}

} // namespace
