// ticket_scorer: reads three draws of six whole numbers, a ticket count and
// that many tickets of six numbers from standard input, and writes one line
// per ticket to standard output: its index, then " D M" for each draw D that
// it matched M times (M of 3 or more for draws 1 and 2, exactly 6 for draw 3).
// Arguments are ignored. The exit status is 0, and nothing goes to standard
// error, unless standard input or output fails: then the run ends at once
// with one line on standard error and exit status 1.
#include <cstdlib>

#include "scorer.hpp"
#include "std_streams.hpp"

namespace {

constexpr int kIoFailureStatus = 1;
constexpr char kCannotRead[] = "cannot read standard input";
constexpr char kCannotWrite[] = "cannot write standard output";

// Output that is lost, or input that could not be read, must never end in a
// run that looks successful.
[[noreturn]] void fail(const char* what, int error) {
    scorer::report_failure(what, error);
    std::exit(kIoFailureStatus);
}

struct StdinInput {
    std::size_t fill(char* buffer, std::size_t capacity) {
        const scorer::ReadResult got = scorer::read_some(scorer::kStdin, buffer, capacity);
        if (got.error != 0) fail(kCannotRead, got.error);
        return got.bytes;
    }
};

struct StdoutSink {
    void write(const char* data, std::size_t size) {
        if (const int error = scorer::write_stdout(data, size); error != 0) fail(kCannotWrite, error);
    }
};

// The benchmarks build this program a second time with the portable path
// forced, to time it on processors that would take the vector path.
scorer::ScanPath scan_path() {
#ifdef TICKET_SCORER_FORCE_PORTABLE
    return scorer::kPortablePath;
#else
    return scorer::best_scan_path();
#endif
}

}  // namespace

int main() {
    scorer::use_binary_mode();
    StdinInput input;
    StdoutSink sink;
    scorer::run_scorer(input, sink, scan_path());
    return 0;
}
