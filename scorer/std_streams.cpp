#include "std_streams.hpp"

#include <cerrno>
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
constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr std::size_t kMessageMax = 256;

#ifdef _WIN32
long raw_read(char* buffer, std::size_t capacity) {
    return _read(kStdin, buffer, static_cast<unsigned>(capacity));
}
long raw_write(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
// Windows descriptors have no non-blocking mode, so there is never a reason
// to wait here.
void wait_until_ready(int, bool) {}
#else
long raw_read(char* buffer, std::size_t capacity) { return ::read(kStdin, buffer, capacity); }
long raw_write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
// Sleeps until a non-blocking descriptor can be read (or written) again.
// Whatever poll reports, the next read or write tells what really happened.
void wait_until_ready(int fd, bool for_reading) {
    pollfd ready{fd, static_cast<short>(for_reading ? POLLIN : POLLOUT), 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}
#endif

bool must_wait(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void use_binary_std_streams() {
#ifdef _WIN32
    _setmode(kStdin, _O_BINARY);
    _setmode(kStdout, _O_BINARY);
#endif
}

StdinRead read_stdin(char* buffer, std::size_t capacity) {
    for (;;) {
        const long got = raw_read(buffer, capacity);
        if (got >= 0) return {static_cast<std::size_t>(got), 0};
        if (must_wait(errno))
            wait_until_ready(kStdin, true);
        else if (errno != EINTR)
            return {0, errno};
    }
}

int write_stdout(const char* data, std::size_t size) {
    while (size > 0) {
        const long wrote = raw_write(kStdout, data, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && must_wait(errno)) {
            wait_until_ready(kStdout, false);
            continue;
        }
        // A write that takes nothing would take nothing again.
        if (wrote <= 0) return wrote < 0 ? errno : EIO;
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return 0;
}

// The message is put together in a fixed buffer: the scorer needs nothing
// of the C++ library at run time, which keeps its memory small.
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
