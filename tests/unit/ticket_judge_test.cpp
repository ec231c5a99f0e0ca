// The judge's own units: its command line, the verdict and reason a run
// gets, the rows, total and JSON it prints, and what it refuses before
// anything runs (the program, the cases folder and where it lies).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cases.hpp"
#include "results_folder.hpp"
#include "options.hpp"
#include "outside.hpp"
#include "table.hpp"
#include "sandbox_layout.hpp"
#include "verdicts.hpp"

namespace {

using judge::Request;

// ---- the command line -------------------------------------------------

struct Arguments {
    const char* name;
    std::vector<std::string> words;
    Request request;
    std::string problem;  // a part of the usage error's message
};

void PrintTo(const Arguments& row, std::ostream* out) { *out << row.name; }

class CommandLine : public testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, IsReadOrRefused) {
    const judge::Parsed parsed = judge::parse_arguments(GetParam().words);
    EXPECT_EQ(parsed.request, GetParam().request) << parsed.problem;
    EXPECT_NE(parsed.problem.find(GetParam().problem), std::string::npos) << parsed.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    testing::Values(
        Arguments{"plain", {"prog", "cases"}, Request::kJudge, ""},
        Arguments{"half_a_second", {"-t", "0.5", "prog", "cases"}, Request::kJudge, ""},
        Arguments{"milliseconds", {"-t", "1.125", "-w", "2.5", "prog", "cases"}, Request::kJudge, ""},
        Arguments{"beyond_milliseconds", {"-t", "1.2345", "prog", "cases"}, Request::kUsageError, "three decimals"},
        Arguments{"zero_time", {"-t", "0", "prog", "cases"}, Request::kUsageError, "above 0"},
        Arguments{"not_a_time", {"-t", "abc", "prog", "cases"}, Request::kUsageError, "'abc'"},
        Arguments{"bare_point", {"-t", "1.", "prog", "cases"}, Request::kUsageError, "'1.'"},
        Arguments{"option_after_operands", {"prog", "cases", "-t", "1"}, Request::kUsageError,
                  "options come before PROGRAM and CASES_DIR: -t"},
        Arguments{"beyond_a_day", {"-t", "100000", "prog", "cases"}, Request::kUsageError, "at most a day"},
        Arguments{"value_missing", {"-t"}, Request::kUsageError, "needs a value"},
        Arguments{"too_few_files", {"-f", "3", "prog", "cases"}, Request::kUsageError, "at least 4"},
        Arguments{"no_output", {"-o", "0", "prog", "cases"}, Request::kUsageError, "at least 1"},
        Arguments{"negative_memory", {"-m", "-1", "prog", "cases"}, Request::kUsageError, "MiB"},
        Arguments{"system_uid", {"--first-uid", "999", "prog", "cases"}, Request::kUsageError, "first uid"},
        Arguments{"variable", {"-e", "A_1=x=y", "prog", "cases"}, Request::kJudge, ""},
        Arguments{"not_a_variable", {"-e", "1A=x", "prog", "cases"}, Request::kUsageError, "variable name"},
        Arguments{"no_equals", {"-e", "AB", "prog", "cases"}, Request::kUsageError, "NAME=VALUE"},
        Arguments{"root_without_sandbox", {"--no-sandbox", "-r", "/", "p", "c"}, Request::kUsageError, "sandbox"},
        Arguments{"one_operand", {"prog"}, Request::kUsageError, "needs a PROGRAM"},
        Arguments{"three_operands", {"a", "b", "c"}, Request::kUsageError, "needs a PROGRAM"},
        Arguments{"unknown", {"-q", "prog", "cases"}, Request::kUsageError, "unknown option -q"},
        // The checker and the runner are built in: their options are gone.
        Arguments{"checker_given", {"-c", "answer_checker", "prog", "cases"}, Request::kUsageError, "unknown option -c"},
        Arguments{"dashed_program", {"--", "-prog", "cases"}, Request::kJudge, ""},
        Arguments{"help", {"prog", "--help"}, Request::kHelp, ""},
        Arguments{"version", {"--version"}, Request::kVersion, ""}),
    [](const testing::TestParamInfo<Arguments>& param_info) { return std::string(param_info.param.name); });

TEST(CommandLine, KeepsTheValuesGiven) {
    const judge::Parsed parsed =
        judge::parse_arguments({"-t", "0.25", "-m", "64", "-x", "-d", "out", "--json", "r.json", "-e", "A=1", "p", "c"});
    ASSERT_EQ(parsed.request, Request::kJudge);
    const judge::Options& o = parsed.options;
    EXPECT_EQ(o.cpu_ms, 250);
    EXPECT_EQ(o.memory_mib, 64);
    EXPECT_TRUE(o.stop_at_first);
    EXPECT_EQ(o.results, "out");
    EXPECT_EQ(o.json, "r.json");
    ASSERT_EQ(o.variables.size(), 1u);
    EXPECT_EQ(o.variables[0].second, "1");
    EXPECT_EQ(o.program, "p");
    EXPECT_EQ(o.cases, "c");
}

TEST(CommandLine, WallClockIsTwiceTheCpuTimeAndASecondUnlessGiven) {
    judge::Options options;
    options.cpu_ms = 1000;
    EXPECT_EQ(judge::wall_ms(options), 3000);
    options.cpu_ms = 500;
    EXPECT_EQ(judge::wall_ms(options), 2000);
    options.wall_ms = 700;
    EXPECT_EQ(judge::wall_ms(options), 700);
}

TEST(Seconds, ReadAsMillisecondsAndWrittenBack) {
    EXPECT_EQ(runner::parse_milliseconds("2"), 2000);
    EXPECT_EQ(runner::parse_milliseconds("0.5"), 500);
    EXPECT_EQ(runner::parse_milliseconds("0.05"), 50);
    EXPECT_EQ(runner::parse_milliseconds("1.250"), 1250);
    EXPECT_EQ(runner::parse_milliseconds("86400"), 86'400'000);
    for (const char* bad : {"", ".5", "1.", "1.0001", "-1", "+1", "1e3", "86401", "1 ", "0x10"})
        EXPECT_EQ(runner::parse_milliseconds(bad), -1) << bad;
    EXPECT_EQ(judge::seconds_text(10'000), "10");
    EXPECT_EQ(judge::seconds_text(500), "0.5");
    EXPECT_EQ(judge::seconds_text(1250), "1.25");
    EXPECT_EQ(judge::seconds_text(2005), "2.005");
}

// ---- verdicts and reasons ----------------------------------------------

runner::RunResult finished() {
    runner::RunResult run;
    run.exit_code = 0;
    run.cpu_us = 12'345;
    run.wall_us = 20'000;
    run.max_rss_kib = 3000;
    return run;
}

adapter::Judgement compared(adapter::Verdict verdict) {
    adapter::Judgement judgement;
    judgement.verdict = verdict;
    judgement.compared = 4;
    judgement.differing = verdict == adapter::Verdict::kWrong ? 2 : 0;
    if (verdict == adapter::Verdict::kWrong) judgement.first_difference = "2) \"1 2\"  \"1\" ***";
    if (verdict == adapter::Verdict::kJudgeError) judgement.problem = "cannot read the answer";
    return judgement;
}

struct Decided {
    const char* name;
    runner::RunResult run;
    std::optional<adapter::Judgement> judgement;
    std::string errors;
    std::string verdict;
    std::string reason;  // a part of it
    int score = 0;
    bool judge_error = false;
};

void PrintTo(const Decided& row, std::ostream* out) { *out << row.name; }

runner::RunResult with_status(runner::Status status, runner::Clock clock = runner::Clock::kNone) {
    runner::RunResult run = finished();
    run.status = status;
    run.clock = clock;
    return run;
}

runner::RunResult killed_by(int signal) {
    runner::RunResult run = with_status(runner::Status::kSignal);
    run.exit_code.reset();
    run.exit_signal = signal;
    return run;
}

runner::RunResult exited(int code, const char* message = "non-zero exit status") {
    runner::RunResult run = with_status(runner::Status::kRunError);
    run.exit_code = code;
    run.message = message;
    return run;
}

runner::RunResult out_of_memory(runner::RunResult run) {
    run.oom_killed = true;
    run.group_memory_kib = 65536;
    return run;
}

runner::RunResult internal(const char* message) {
    runner::RunResult run = with_status(runner::Status::kInternalError);
    run.message = message;
    return run;
}

const judge::ReasonLimits kLimits{1000, 3000, 64, 8};

class Verdicts : public testing::TestWithParam<Decided> {};

TEST_P(Verdicts, ComeFromWhatTheRunDid) {
    const Decided& row = GetParam();
    const judge::Outcome outcome = judge::decide(row.run, row.judgement, row.errors, kLimits);
    EXPECT_EQ(outcome.verdict, row.verdict);
    EXPECT_EQ(outcome.score, row.score);
    EXPECT_EQ(outcome.judge_error, row.judge_error);
    EXPECT_NE(outcome.reason.find(row.reason), std::string::npos) << outcome.reason;
    EXPECT_EQ(outcome.reason.find('\n'), std::string::npos) << outcome.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Verdicts,
    testing::Values(
        Decided{"correct", finished(), compared(adapter::Verdict::kCorrect), "", "Correct solution", "", 10},
        Decided{"wrong_names_its_first_difference", finished(), compared(adapter::Verdict::kWrong), "",
                "Wrogn output", "2 of 4 lines differ; first: 2) \"1 2\"  \"1\" ***"},
        Decided{"comparison_failed", finished(), compared(adapter::Verdict::kJudgeError), "", "Judge error",
                "cannot read the answer", 0, true},
        // A parent whose child the out-of-memory killer ended, and which
        // then exited 0 with some output, went over its memory all the same.
        Decided{"child_killed_parent_exits_0", out_of_memory(finished()), compared(adapter::Verdict::kWrong), "",
                "Memory limit", "limit of 64 MiB (peak 64.0 MiB)"},
        Decided{"killed_for_memory", out_of_memory(killed_by(SIGKILL)), std::nullopt, "", "Memory limit",
                "out-of-memory killer"},
        Decided{"cpu_time", with_status(runner::Status::kTimeLimit, runner::Clock::kCpu), std::nullopt, "",
                "Time limit (CPU)", "12 ms of CPU time reached the limit of 1 s"},
        Decided{"wall_clock", with_status(runner::Status::kTimeLimit, runner::Clock::kWall), std::nullopt, "",
                "Time limit (wall clock)", "20 ms of wall clock reached the limit of 3 s"},
        Decided{"output", with_status(runner::Status::kOutputLimit), std::nullopt, "", "Output limit",
                "more than 8 MiB"},
        Decided{"segfault", killed_by(SIGSEGV), std::nullopt, "", "Run error (signal SEGV)",
                "killed by signal SEGV (Segmentation fault)"},
        Decided{"own_cpu_signal", killed_by(SIGXCPU), std::nullopt, "", "Run error (signal XCPU)", "XCPU"},
        Decided{"exit_with_errors", exited(3), std::nullopt, "bad input\nsecond line\n", "Run error (3)",
                "exit status 3; standard error: bad input"},
        // The program's bytes reach a terminal shown printable, and never
        // more than one line.
        Decided{"errors_shown", exited(1), std::nullopt, "\x1b[2Jx\ry", "Run error (1)",
                "standard error: \\x1b[2Jx\\x0dy"},
        Decided{"not_started", exited(127, "cannot start the program: Exec format error"), std::nullopt, "",
                "Run error (127)", "cannot start the program: Exec format error"},
        Decided{"runner_failed", internal("bwrap: \x1b]0;owned\x07"), std::nullopt, "", "Judge error",
                "bwrap: \\x1b]0;owned\\x07", 0, true}),
    [](const testing::TestParamInfo<Decided>& param_info) { return std::string(param_info.param.name); });

// The memory column is the whole run's peak where a memory group measured
// it (four children of 20 MiB are 80 MiB, not the largest one's 20), else
// the largest process's.
TEST(Verdicts, MemoryIsTheWholeRunsWhereMeasured) {
    runner::RunResult run = finished();
    run.max_rss_kib = 20 * 1024;
    EXPECT_EQ(judge::decide(run, compared(adapter::Verdict::kCorrect), "", kLimits).memory_kib, 20 * 1024);
    run.group_memory_kib = 81 * 1024;
    EXPECT_EQ(judge::decide(run, compared(adapter::Verdict::kCorrect), "", kLimits).memory_kib, 81 * 1024);
}

// A run the runner could not make at all is told apart from one that ran:
// on the first case it means no case can be judged, and only a run that
// ran says what the machine's groups held.
TEST(Verdicts, ARunThatCouldNotBeMadeIsTold) {
    const judge::Outcome failed = judge::decide(internal("cannot fork"), std::nullopt, "", kLimits);
    EXPECT_TRUE(failed.run_failed);
    EXPECT_FALSE(failed.ran);
    const judge::Outcome ran = judge::decide(killed_by(SIGSEGV), std::nullopt, "", kLimits);
    EXPECT_FALSE(ran.run_failed);
    EXPECT_TRUE(ran.ran);
}

// Past ASCII every byte of a reason is escaped: a right-to-left mark in
// the program's standard error cannot reorder the line.
TEST(Verdicts, ReasonsAreAscii) {
    const judge::Outcome outcome = judge::decide(exited(1), std::nullopt, "ok \xe2\x80\xae" "desrever\n", kLimits);
    EXPECT_NE(outcome.reason.find("ok \\xe2\\x80\\xaedesrever"), std::string::npos) << outcome.reason;
}

TEST(Verdicts, SignalsAreNamedAsKillListsThem) {
    EXPECT_EQ(judge::signal_name(SIGKILL), "KILL");
    EXPECT_EQ(judge::signal_name(SIGSYS), "SYS");
    EXPECT_EQ(judge::signal_name(SIGRTMIN), "RTMIN");
    EXPECT_EQ(judge::signal_name(SIGRTMIN + 3), "RTMIN+3");
    EXPECT_EQ(judge::signal_name(SIGRTMAX - 1), "RTMAX-1");
    EXPECT_EQ(judge::signal_name(SIGRTMAX), "RTMAX");
}

// ---- the table and the JSON --------------------------------------------

judge::Row row(const char* name, const char* verdict, int score, std::int64_t cpu_ms, std::int64_t memory_kib,
               const char* reason) {
    judge::Outcome outcome;
    outcome.verdict = verdict;
    outcome.score = score;
    outcome.cpu_ms = cpu_ms;
    outcome.wall_ms = cpu_ms + 5;
    outcome.memory_kib = memory_kib;
    outcome.reason = reason;
    return {name, outcome};
}

TEST(Table, AReasonUnderEveryCaseNotCorrect) {
    EXPECT_EQ(judge::row_lines(row("a", "Correct solution", 10, 7, 2048, "")),
              "a                        Correct solution               10      12 ms       7 ms     2.0 MiB\n");
    EXPECT_EQ(judge::row_lines(row("b", "Time limit (wall clock)", 0, 1, 1536, "3000 ms of wall clock")),
              "b                        Time limit (wall clock)         0       6 ms       1 ms     1.5 MiB\n"
              "    3000 ms of wall clock\n");
}

// A name wider than its column keeps every other column, whole.
TEST(Table, ALongNameKeepsTheRow) {
    const std::string name(1020, 'n');
    EXPECT_EQ(judge::row_lines(row(name.c_str(), "Correct solution", 10, 7, 2048, "")),
              name + " Correct solution               10      12 ms       7 ms     2.0 MiB\n");
}

TEST(Table, TotalNamesTheSlowestCaseAndThePeakMemory) {
    const std::vector<judge::Row> rows = {row("a", "Correct solution", 10, 7, 4096, ""),
                                          row("b", "Time limit (CPU)", 0, 900, 1024, "x"),
                                          row("c", "Correct solution", 10, 8, 1024, "")};
    EXPECT_EQ(judge::total_line(rows), "total                                                20/30"
                                       "  slowest: b (900 ms CPU); peak memory: 4.0 MiB (a)\n");
}

TEST(Table, LimitsSayWhereMemoryIsHeld) {
    judge::Options options;
    const std::string grouped = judge::limits_line(options, {true, true, true}, "root", true);
    EXPECT_NE(grouped.find("10 s CPU for the whole run and 21 s wall clock; 256 MiB memory for the whole run;"),
              std::string::npos) << grouped;
    EXPECT_NE(grouped.find("every run as users of the judging's own"), std::string::npos);
    const std::string alone = judge::limits_line(options, {}, "judge", false);
    EXPECT_NE(alone.find("256 MiB address space per process (no memory control group here"), std::string::npos)
        << alone;
    EXPECT_NE(alone.find("(no CPU control group here)"), std::string::npos) << alone;
    EXPECT_NE(alone.find("every run as judge, sharing its per-user limits"), std::string::npos) << alone;
}

TEST(Json, StringsAreEscaped) {
    EXPECT_EQ(judge::json_string("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\"");
}

TEST(Json, OneObjectPerCaseAndASummary) {
    const std::vector<judge::Row> rows = {row("a", "Correct solution", 10, 7, 4096, ""),
                                          row("b", "Wrogn output", 0, 9, 1024, "1 of 4 lines differ")};
    const std::string text = judge::json_text("/tmp/r", rows, 1);
    EXPECT_NE(text.find("{\"case\": \"b\", \"verdict\": \"Wrogn output\", \"score\": 0, \"cpu_ms\": 9, \"wall_ms\": 14, "
                        "\"memory_kib\": 1024, \"reason\": \"1 of 4 lines differ\"}"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\"summary\": {\"cases\": 2, \"judged\": 2, \"correct\": 1, \"score\": 10, \"possible\": 20, "
                        "\"slowest_case\": \"b\", \"slowest_cpu_ms\": 9, \"peak_memory_kib\": 4096, \"exit_status\": 1}"),
              std::string::npos) << text;
}

// ---- what is refused before anything runs ------------------------------

class Folder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/judge-unit.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string folder(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        return path;
    }
    void make_case(const std::string& name) {
        folder(name);
        file(name + "/input", "1\n");
        file(name + "/solution", "1\n");
    }
    std::string dir_;
};

TEST_F(Folder, AProgramMustBeCompiledOrStartWithItsInterpreter) {
    EXPECT_EQ(judge::check_program(file("script", "#!/bin/sh\necho\n"), true), "");
    EXPECT_EQ(judge::check_program(file("elf", "\x7f" "ELF\x02\x01"), true), "");
    for (const char* source : {"echo hi\n", "int main() {}\n", "", "#"}) {
        const std::string problem = judge::check_program(file("source", source), true);
        EXPECT_NE(problem.find("is not executable: a #! line or a compiled program is needed"), std::string::npos)
            << source << ": " << problem;
    }
    EXPECT_NE(judge::check_program(dir_ + "/missing", true).find("no such program"), std::string::npos);
    EXPECT_NE(judge::check_program(folder("a_folder"), true).find("no such program"), std::string::npos);
    // Without the sandbox the program runs as it is: it must be executable.
    EXPECT_NE(judge::check_program(dir_ + "/script", false).find("not executable"), std::string::npos);
}

TEST_F(Folder, CasesAreFoldersWithTheirTwoFilesInNameOrder) {
    folder("cases");
    make_case("cases/b");
    make_case("cases/a");
    make_case("cases/.hidden");
    file("cases/loose_file", "");
    const judge::CasesFolder cases = judge::open_cases(dir_ + "/cases");
    EXPECT_EQ(cases.problem, "");
    ASSERT_EQ(cases.cases.size(), 2u);
    EXPECT_EQ(cases.cases[0].name, "a");
    EXPECT_EQ(cases.cases[1].name, "b");
    ::close(cases.fd);
}

// A case's name reaches a terminal and a table: printable ASCII alone, so
// that neither a control, nor a right-to-left mark, nor a wide character
// acts on the terminal or shifts a column.
TEST(CaseNames, AreShownAsPrintableAscii) {
    EXPECT_EQ(judge::shown_name("worked_1"), "worked_1");
    EXPECT_EQ(judge::shown_name("a b\\c"), "a b\\x5cc");
    EXPECT_EQ(judge::shown_name("line\nfeed\x1b[2J"), "line\\x0afeed\\x1b[2J");
    EXPECT_EQ(judge::shown_name("caf\xc3\xa9"), "caf\\xc3\\xa9");
    EXPECT_EQ(judge::shown_name("\xe2\x80\xae" "exe.txt"), "\\xe2\\x80\\xaeexe.txt");
}

TEST_F(Folder, ALinkOrAMissingFileIsRefused) {
    folder("cases");
    make_case("cases/a");
    make_case("elsewhere");
    ASSERT_EQ(::symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/cases/b").c_str()), 0);
    judge::CasesFolder cases = judge::open_cases(dir_ + "/cases");
    EXPECT_EQ(cases.problem, "case b is a link, not a folder");
    ::close(cases.fd);
    ASSERT_EQ(::unlink((dir_ + "/cases/b").c_str()), 0);
    ASSERT_EQ(::unlink((dir_ + "/cases/a/solution").c_str()), 0);
    ASSERT_EQ(::symlink((dir_ + "/elsewhere/solution").c_str(), (dir_ + "/cases/a/solution").c_str()), 0);
    cases = judge::open_cases(dir_ + "/cases");
    EXPECT_EQ(cases.problem, "case a has a link for its solution file");
    ::close(cases.fd);
    ASSERT_EQ(::unlink((dir_ + "/cases/a/solution").c_str()), 0);
    cases = judge::open_cases(dir_ + "/cases");
    EXPECT_EQ(cases.problem, "case a has no solution file");
    ::close(cases.fd);
}

TEST_F(Folder, CasesInsideAShownSystemFolderAreRefused) {
    folder("root");
    folder("root/usr");
    folder("root/usr/cases");
    folder("cases");
    const std::string root = dir_ + "/root";
    EXPECT_NE(judge::check_cases_hidden(root + "/usr/cases", root).find("is inside /usr"), std::string::npos);
    EXPECT_EQ(judge::check_cases_hidden(dir_ + "/cases", root), "");
    EXPECT_NE(judge::check_cases_hidden("/usr/share", "").find("is inside /usr"), std::string::npos);
}

TEST_F(Folder, ResultsMayNotBeShownToThePrograms) {
    folder("root");
    folder("root/usr");
    const std::string root = dir_ + "/root";
    EXPECT_NE(judge::check_results_hidden(root + "/usr/results", root).find("would be inside /usr"), std::string::npos);
    EXPECT_EQ(judge::check_results_hidden(dir_ + "/results", root), "");
}

TEST_F(Folder, NoCaseOfTheResultsMayBeTheCasesFolder) {
    folder("nest");
    folder("nest/cases");
    make_case("nest/cases/cases");
    const judge::CasesFolder cases = judge::open_cases(dir_ + "/nest/cases");
    ASSERT_EQ(cases.problem, "");
    const int nest = ::open((dir_ + "/nest").c_str(), O_RDONLY | O_DIRECTORY);
    const int cases_fd = ::open((dir_ + "/nest/cases").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(judge::check_no_case_is_the_cases(nest, cases).find("is the cases folder itself"), std::string::npos);
    EXPECT_EQ(judge::check_no_case_is_the_cases(cases_fd, cases), "");
    ::close(nest);
    ::close(cases_fd);
    ::close(cases.fd);
}

// Another user's link, or a hard link to a file of the caller's, where the
// judge writes a file: replaced, never written through.
TEST_F(Folder, AFileIsWrittenByReplacingItsName) {
    const std::string victim = file("victim", "kept\n");
    const std::string link = dir_ + "/link.json", hard = dir_ + "/hard.json";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), hard.c_str()), 0);
    EXPECT_TRUE(judge::write_replacing(link, "{}\n"));
    EXPECT_TRUE(judge::write_replacing(hard, "{}\n"));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
    std::ifstream written(link);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "{}\n");
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(Folder, AResultsFolderThatIsALinkIsRefused) {
    folder("elsewhere");
    ASSERT_EQ(::symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/results").c_str()), 0);
    const judge::ResultsFolder results = judge::open_results(dir_ + "/results");
    EXPECT_NE(results.problem.find("is not a folder (a link is not taken)"), std::string::npos) << results.problem;
    if (results.fd >= 0) ::close(results.fd);
}

TEST_F(Folder, ResultsMayNotLieInsideTheCases) {
    folder("cases");
    folder("cases/results");
    folder("results");
    EXPECT_NE(judge::check_results_apart(dir_ + "/cases/results", dir_ + "/cases", "results").find("results is inside the cases folder"),
              std::string::npos);
    EXPECT_EQ(judge::check_results_apart(dir_ + "/results", dir_ + "/cases", "results"), "");
    // A folder the judge would make there is refused before it is made.
    EXPECT_NE(judge::check_results_apart(dir_ + "/cases/new/", dir_ + "/cases", "results").find("inside the cases folder"),
              std::string::npos);
    EXPECT_EQ(judge::check_results_apart(dir_ + "/new", dir_ + "/cases", "results"), "");
}

}  // namespace
