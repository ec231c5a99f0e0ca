// ticket_scorer: reads three draws of six whole numbers, a ticket count and
// that many tickets of six numbers from standard input, and writes one line
// per ticket to standard output: its index, then " D M" for each draw D that
// it matched M times (M of 3 or more for draws 1 and 2, exactly 6 for draw 3).
// Arguments are ignored; nothing goes to standard error; the exit status is 0.
#include <cstdio>

#include "read_stdin.hpp"
#include "scorer.hpp"

namespace {

struct StdinInput {
    std::size_t fill(char* buffer, std::size_t capacity) {
        return scorer::read_stdin(buffer, capacity);
    }
};

struct StdoutSink {
    void write(const char* data, std::size_t size) { std::fwrite(data, 1, size, stdout); }
};

}  // namespace

int main() {
    // Blocks are already large; a second buffer would only copy them again.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    StdinInput input;
    StdoutSink sink;
    scorer::run_scorer(input, sink);
    return 0;
}
