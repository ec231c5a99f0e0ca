// Both programs as separate processes on the other end of pipes, FIFOs and
// terminals, with non-blocking descriptors and with outputs that fail: every
// line arrives as soon as it is complete, nothing is lost, nothing hangs, and
// a write that fails for good ends the run with status 1 and one line on
// standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "child_process.hpp"

namespace {

using reference::ChildSetup;
using reference::Pipe;

constexpr int kWaitMs = 10000;
constexpr char kDraws[] = "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n";

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/ticket_process_test.XXXXXX";
        path_ = mkdtemp(name) != nullptr ? name : "";
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string full = path_ + "/" + name;
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A scorer input of `tickets` tickets, some of which match.
std::string scorer_input(int tickets) {
    std::string text = std::string(kDraws) + std::to_string(tickets) + "\n";
    for (int i = 0; i < tickets; ++i) text += i % 3 == 0 ? "1 2 3 7 8 9\n" : "10 11 12 13 14 15\n";
    return text;
}

int open_read(const std::string& path) { return open(path.c_str(), O_RDONLY); }

// What the scorer writes for `input` into a plain file, the reference for
// the runs on pipes.
std::string scorer_output_to_file(const TempDir& dir, const std::string& input) {
    const int in = open_read(dir.file("reference_in", input));
    const int out = open((dir.path() + "/reference_out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = reference::start_child({{TICKET_SCORER_PATH}, in, out});
    close(in);
    close(out);
    EXPECT_EQ(reference::wait_for_exit(pid, kWaitMs), 0);
    const int result = open_read(dir.path() + "/reference_out");
    std::string text = reference::read_to_end(result);
    close(result);
    return text;
}

// The scorer with pipes on both sides, its standard input non-blocking
// when the parameter says so; the test writes its input and reads its lines.
class ScorerStdin : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) reference::set_nonblocking(in_.read_end);
        pid_ = reference::start_child({{TICKET_SCORER_PATH}, in_.read_end, out_.write_end});
        in_.close_read();
        out_.close_write();
    }
    void send(const std::string& text) { reference::write_all(in_.write_end, text); }
    void end_input() { in_.close_write(); }
    std::string receive(int lines) { return reference::read_lines(out_.read_end, lines, kWaitMs); }
    int status(int wait_ms = kWaitMs) { return reference::wait_for_exit(pid_, wait_ms); }

private:
    Pipe in_;
    Pipe out_;
    pid_t pid_ = -1;
};

// Through pipes, the scorer's first result line must arrive before the
// second ticket is written, also when its standard input is non-blocking:
// a read that would block is a wait, not the end of the input.
TEST_P(ScorerStdin, EachLineArrivesBeforeTheNextTicketIsWritten) {
    send(std::string(kDraws) + "3\n1 2 3 7 8 9\n");
    EXPECT_EQ(receive(1), "1 1 3 2 3\n");
    usleep(200 * 1000);
    send("10 11 12 13 14 15\n");
    EXPECT_EQ(receive(1), "2 3 6\n");
    send("10 11 12 13 14 1\n");
    end_input();
    EXPECT_EQ(receive(1), "3\n");
    EXPECT_EQ(status(), 0);
}

// An input that ends after a wait (a read that would block, on a
// non-blocking descriptor) ends the run at once: the lines still counted
// are written and the scorer exits, instead of asking again and again.
TEST_P(ScorerStdin, AnEndAfterAWaitEndsTheRunAtOnce) {
    send(std::string(kDraws) + "3\n1 2 3 7 8 9\n");
    EXPECT_EQ(receive(1), "1 1 3 2 3\n");
    usleep(200 * 1000);
    end_input();
    EXPECT_EQ(receive(2), "2\n3\n");
    EXPECT_EQ(status(2000), 0);
}

// Its input a pipe that stays open, holding white space after the last
// counted ticket (of several lengths, up to a chunk): the scorer writes the
// last line and exits without waiting for more.
TEST(Process, ScorerEndsAtTheLastTicketWhileThePipeStaysOpen) {
    for (const std::size_t blanks : {1u, 9u, 33u, 63u, 64u}) {
        Pipe in, out;
        const pid_t pid = reference::start_child({{TICKET_SCORER_PATH}, in.read_end, out.write_end});
        in.close_read();
        out.close_write();
        reference::write_all(in.write_end, std::string(kDraws) + "2\n1 2 3 7 8 9\n10 11 12 13 14 15" +
                                               std::string(blanks, ' '));
        EXPECT_EQ(reference::read_lines(out.read_end, 2, 2000), "1 1 3 2 3\n2 3 6\n") << blanks << " blanks";
        EXPECT_EQ(reference::wait_for_exit(pid, 2000), 0) << "still running, with " << blanks << " blanks after the last ticket";
    }
}

INSTANTIATE_TEST_SUITE_P(Process, ScorerStdin, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "NonBlocking" : "Blocking");
                         });

// At a terminal, one Ctrl-D on an empty line is the end of the input: the
// scorer writes the lines still counted and exits without a second one. A
// Ctrl-D after text on the line hands over the text; the next one ends the
// input, and the end is not asked for again.
TEST(Process, ScorerEndsAtOneEndOfFileFromATerminal) {
    struct Typing {
        const char* ticket;  // after the draws and the count of 3
        const char* first_lines;
        const char* end_of_input;
    };
    const Typing typings[] = {{"1 2 3 7 8 9\n", "1 1 3 2 3\n", "\x04"},
                              {"1 2 3 7 8 9\x04", "", "\x04"}};
    for (const Typing& typing : typings) {
        SCOPED_TRACE(typing.ticket);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        Pipe out;
        const pid_t pid = reference::start_child({{TICKET_SCORER_PATH}, terminal, out.write_end});
        close(terminal);
        out.close_write();
        reference::write_all(master, std::string(kDraws) + "3\n" + typing.ticket);
        std::string lines = *typing.first_lines ? reference::read_lines(out.read_end, 1, kWaitMs) : "";
        EXPECT_EQ(lines, typing.first_lines);
        reference::write_all(master, typing.end_of_input);
        lines += reference::read_lines(out.read_end, 3 - (*typing.first_lines != 0), kWaitMs);
        EXPECT_EQ(lines, "1 1 3 2 3\n2\n3\n");
        EXPECT_EQ(reference::wait_for_exit(pid, kWaitMs), 0);
        close(master);
    }
}

// The checker judging with a FIFO as its output file or its solution file
// (the other a plain file holding `other`), with `count` lines to compare;
// the test writes into the FIFO, which it opens after `delay_ms`.
enum class Fifo { kOutput, kSolution };

class FifoJudging {
public:
    FifoJudging(int count, const std::string& other, Fifo which = Fifo::kOutput, int delay_ms = 0) {
        const std::string input = dir_.file("input", std::string(kDraws) + std::to_string(count) + "\n");
        const std::string fifo = dir_.path() + "/fifo";
        const std::string file = dir_.file("file", other);
        if (mkfifo(fifo.c_str(), 0600) != 0) return;
        const std::string& output = which == Fifo::kOutput ? fifo : file;
        const std::string& solution = which == Fifo::kOutput ? file : fifo;
        pid_ = reference::start_child(
            {{ANSWER_CHECKER_PATH, input, output, solution}, reference::kInherit, report_.write_end});
        report_.close_write();
        usleep(static_cast<useconds_t>(delay_ms) * 1000);
        writer_ = open_writer(fifo);
    }
    ~FifoJudging() {
        if (writer_ >= 0) close(writer_);
    }
    bool started() const { return writer_ >= 0; }
    // Opens the FIFO for writing once the checker has it open for reading
    // (or is waiting in its open), so that a checker that never opens it
    // fails the test instead of hanging it.
    static int open_writer(const std::string& fifo) {
        for (int waited = 0; waited < kWaitMs; waited += 10) {
            const int file = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (file >= 0) {
                fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
                return file;
            }
            usleep(10 * 1000);
        }
        return -1;
    }
    void send(const std::string& text) { reference::write_all(writer_, text); }
    std::string receive(int lines) { return reference::read_lines(report_.read_end, lines, kWaitMs); }
    int status() { return reference::wait_for_exit(pid_, kWaitMs); }

private:
    TempDir dir_;
    Pipe report_;
    pid_t pid_ = -1;
    int writer_ = -1;
};

// Each report line goes out as soon as both of its lines are in, and a
// writer that keeps the FIFO open after its last counted line still gets the
// score and the verdict.
TEST(Process, CheckerReportsEachLineOfAFifoAsItArrives) {
    FifoJudging judging(2, "1 1 3 2 3\n2 3 6\n");
    ASSERT_TRUE(judging.started());
    judging.send("1 1 3 2 3\n");
    EXPECT_EQ(judging.receive(1), "1) \"1 1 3 2 3\"  \"1 1 3 2 3\"\n");
    judging.send("2 3 6\n");
    EXPECT_EQ(judging.receive(3), "2) \"2 3 6\"  \"2 3 6\"\n10\nCorrect solution \n");
    EXPECT_EQ(judging.status(), 0);
}

// A differing last line is judged once its shown bytes are in, even if the
// rest of it never comes.
TEST(Process, CheckerJudgesADifferingLastLineWithoutItsEnd) {
    FifoJudging judging(1, "1 1 3 2 3\n");
    ASSERT_TRUE(judging.started());
    const std::string shown(49, '9');
    judging.send(shown);
    EXPECT_EQ(judging.receive(3), "1) \"" + shown + "\"  \"1 1 3 2 3\" ***\n0\nWrogn output \n");
    EXPECT_EQ(judging.status(), 0);
}

// A FIFO whose writer comes only after the checker has started is waited
// for, not read as an empty file.
TEST(Process, CheckerWaitsForAFifosLateWriter) {
    FifoJudging judging(1, "2 3 6\n", Fifo::kOutput, 300);
    ASSERT_TRUE(judging.started());
    judging.send("2 3 6\n");
    EXPECT_EQ(judging.receive(3), "1) \"2 3 6\"  \"2 3 6\"\n10\nCorrect solution \n");
    EXPECT_EQ(judging.status(), 0);
}

// Once the last pair is known to differ, the solution is not read on: its
// shown bytes end in blanks, which alone could not tell, but the output's
// line already differs in a byte that is no blank. A solution pipe whose
// writer stays without ending the line is not waited for.
TEST(Process, CheckerJudgesADifferingLastLineWithoutTheSolutionsEnd) {
    FifoJudging judging(1, "1 1 3 2 35\n", Fifo::kSolution);
    ASSERT_TRUE(judging.started());
    const std::string shown = "1 1 3 2 3" + std::string(40, ' ');
    judging.send(shown);
    EXPECT_EQ(judging.receive(3), "1) \"1 1 3 2 35\"  \"" + shown + "\" ***\n0\nWrogn output \n");
    EXPECT_EQ(judging.status(), 0);
}

struct RunResult {
    int status;
    std::string errors;
};

// Runs a program with `stdout_fd` as its standard output and returns its
// status and what it wrote to standard error.
RunResult run_into(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd, bool ignore_sigpipe,
             int timeout_ms = kWaitMs) {
    Pipe errors;
    const pid_t pid = reference::start_child({argv, stdin_fd, stdout_fd, errors.write_end, ignore_sigpipe});
    errors.close_write();
    const int status = reference::wait_for_exit(pid, timeout_ms);
    return {status, reference::read_to_end(errors.read_end)};
}

// Arguments for a checker run over `lines` agreeing lines.
std::vector<std::string> checker_run(const TempDir& dir, int lines) {
    std::string output;
    for (int i = 1; i <= lines; ++i) output += std::to_string(i) + "\n";
    return {ANSWER_CHECKER_PATH, dir.file("input", std::string(kDraws) + std::to_string(lines) + "\n"),
            dir.file("output", output), dir.file("solution", output)};
}

// The report of checker_run: every line agrees.
std::string checker_report(int lines) {
    std::string report;
    for (int i = 1; i <= lines; ++i) {
        const std::string n = std::to_string(i);
        report += n + ") \"" + n + "\"  \"" + n + "\"\n";
    }
    return report + "10\nCorrect solution \n";
}

struct Program {
    const char* name;
    bool scorer;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class OutputFailure : public ::testing::TestWithParam<Program> {
protected:
    static constexpr int kTickets = 100000;
    static constexpr int kLines = 20000;
    std::vector<std::string> argv() {
        return GetParam().scorer ? std::vector<std::string>{TICKET_SCORER_PATH} : checker_run(dir_, kLines);
    }
    int input() {
        return GetParam().scorer ? open_read(dir_.file("stdin", scorer_input(kTickets))) : reference::kInherit;
    }
    std::string message(const char* error) {
        return std::string(GetParam().name) + ": cannot write standard output: " + error + "\n";
    }
    TempDir dir_;
};

TEST_P(OutputFailure, FullDeviceEndsTheRunWithStatusOne) {
    const int full = open("/dev/full", O_WRONLY);
    const RunResult run = run_into(argv(), input(), full, false);
    close(full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, message("No space left on device"));
}

TEST_P(OutputFailure, ClosedStandardOutputEndsTheRunWithStatusOne) {
    const RunResult run = run_into(argv(), input(), reference::kClosed, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, message("Bad file descriptor"));
}

// With SIGPIPE ignored, a reader that went away is an error like any other,
// and the run ends at once instead of writing into the void.
TEST_P(OutputFailure, ClosedPipeWithSigpipeIgnoredEndsWithinASecond) {
    Pipe out;
    out.close_read();
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = run_into(argv(), input(), out.write_end, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, message("Broken pipe"));
}

// A non-blocking pipe that a slow reader drains receives every byte.
TEST_P(OutputFailure, NonBlockingPipeWithSlowReaderLosesNothing) {
    Pipe out;
    reference::set_nonblocking(out.write_end);
    Pipe errors;
    const std::vector<std::string> args = argv();
    const int in = input();
    const pid_t pid = reference::start_child({args, in, out.write_end, errors.write_end});
    out.close_write();
    errors.close_write();
    // The reader starts late, so the pipe is full long before the end.
    usleep(200 * 1000);
    std::string received;
    char buffer[16384];
    ssize_t n;
    while ((n = read(out.read_end, buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        usleep(1000);
    }
    EXPECT_EQ(reference::wait_for_exit(pid, kWaitMs), 0);
    EXPECT_EQ(reference::read_to_end(errors.read_end), "");
    // Compared whole, not diffed: a diff of two megabytes would not fit.
    const std::string wanted =
        GetParam().scorer ? scorer_output_to_file(dir_, scorer_input(kTickets)) : checker_report(kLines);
    EXPECT_TRUE(received == wanted) << "received " << received.size() << " of " << wanted.size() << " bytes";
}

// The checker's standard output a non-blocking pipe that a slow reader
// drains, so that its writes meet EAGAIN, while its output file ends
// without a line feed: the end of that file is the end, not another wait,
// and the run ends with the whole report.
TEST(Process, CheckerOnASlowNonBlockingPipeReadsAFileEndWithoutALineFeed) {
    TempDir dir;
    constexpr int kLines = 20000;
    std::vector<std::string> args = checker_run(dir, kLines);
    std::string output;
    for (int i = 1; i <= kLines; ++i) output += std::to_string(i) + (i < kLines ? "\n" : "");
    args[2] = dir.file("output_without_end", output);
    Pipe out;
    reference::set_nonblocking(out.write_end);
    const pid_t pid = reference::start_child({args, reference::kInherit, out.write_end});
    out.close_write();
    // The reader starts late, so the pipe is full and writes wait long
    // before the output file's end is read.
    usleep(200 * 1000);
    const std::string received = reference::read_lines(out.read_end, kLines + 2, 3000);
    EXPECT_EQ(reference::wait_for_exit(pid, kWaitMs), 0);
    EXPECT_TRUE(received == checker_report(kLines)) << "received " << received.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Process, OutputFailure,
                         ::testing::Values(Program{"ticket_scorer", true}, Program{"answer_checker", false}),
                         [](const ::testing::TestParamInfo<Program>& row) {
                             return std::string(row.param.scorer ? "Scorer" : "Checker");
                         });

}  // namespace
