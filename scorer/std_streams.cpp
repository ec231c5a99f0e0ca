#include "std_streams.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace scorer {

namespace {

constexpr char kProgramName[] = "ticket_scorer";
constexpr int kStderr = 2;
constexpr std::size_t kMessageMax = 256;

#ifdef _WIN32
long raw_read(int file, char* buffer, std::size_t capacity) {
    return _read(file, buffer, static_cast<unsigned>(capacity));
}
long raw_write(int file, const char* data, std::size_t size) {
    return _write(file, data, static_cast<unsigned>(size));
}
// Windows has no non-blocking descriptors, so a call never has to wait.
constexpr short kReadable = 0;
constexpr short kWritable = 0;
void await_ready(int, short) {}
#else
long raw_read(int file, char* buffer, std::size_t capacity) { return ::read(file, buffer, capacity); }
long raw_write(int file, const char* data, std::size_t size) { return ::write(file, data, size); }
// For a descriptor that another program left non-blocking: sleeps until it
// is ready. The next call then says what really happened.
constexpr short kReadable = POLLIN;
constexpr short kWritable = POLLOUT;
void await_ready(int file, short events) {
    pollfd ready{file, events, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}
#endif

}  // namespace

void use_binary_mode() {
#ifdef _WIN32
    _setmode(kStdin, _O_BINARY);
    _setmode(kStdout, _O_BINARY);
#endif
}

ReadResult read_some(int file, char* buffer, std::size_t capacity) {
    for (;;) {
        const long got = raw_read(file, buffer, capacity);
        if (got >= 0) return {static_cast<std::size_t>(got), 0};
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            await_ready(file, kReadable);
        else if (errno != EINTR)
            return {0, errno};
    }
}

int write_stdout(const char* data, std::size_t size) {
    return write_all(
        data, size, [](const char* part, std::size_t n) { return raw_write(kStdout, part, n); },
        [] { await_ready(kStdout, kWritable); });
}

// The line is put together in a fixed buffer: nothing of the C++ library is
// needed at run time, which keeps the program's memory small.
void report_failure(const char* what, int error) {
    char line[kMessageMax];
    std::size_t length = 0;
    for (const char* part : {kProgramName, ": ", what, ": ", static_cast<const char*>(std::strerror(error))}) {
        const std::size_t n = std::min(std::strlen(part), kMessageMax - 1 - length);
        std::memcpy(line + length, part, n);
        length += n;
    }
    line[length++] = '\n';
    // Nothing is left to do if standard error fails as well.
    static_cast<void>(raw_write(kStderr, line, length));
}

}  // namespace scorer
