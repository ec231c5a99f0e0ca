// Through pipes, the scorer's first result line must arrive before the second
// ticket is written: a program talking to it never waits on its own output.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int kWaitMs = 10000;

struct Child {
    pid_t pid = -1;
    int to_child = -1;
    int from_child = -1;
};

Child start_scorer() {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execl(TICKET_SCORER_PATH, "ticket_scorer", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    child.to_child = in[1];
    child.from_child = out[0];
    return child;
}

void send(const Child& child, const std::string& text) {
    ASSERT_EQ(write(child.to_child, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Reads until `lines` line feeds have arrived, or fails after the timeout.
std::string receive_lines(const Child& child, int lines) {
    std::string got;
    while (lines > 0) {
        pollfd ready{child.from_child, POLLIN, 0};
        if (poll(&ready, 1, kWaitMs) != 1) break;
        char c;
        if (read(child.from_child, &c, 1) != 1) break;
        got += c;
        lines -= c == '\n';
    }
    return got;
}

TEST(Interactive, EachLineArrivesBeforeTheNextTicketIsWritten) {
    signal(SIGPIPE, SIG_IGN);
    Child child = start_scorer();
    ASSERT_GT(child.pid, 0);
    send(child, "1 2 3 4 5 6\n4 5 6 7 8 9\n10 11 12 13 14 15\n2\n1 2 3 7 8 9\n");
    EXPECT_EQ(receive_lines(child, 1), "1 1 3 2 3\n");
    send(child, "10 11 12 13 14 15\n");
    EXPECT_EQ(receive_lines(child, 1), "2 3 6\n");
    close(child.to_child);
    int status = 0;
    waitpid(child.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(child.from_child);
}

}  // namespace
