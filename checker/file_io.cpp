#include "file_io.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace checker {

namespace {

#ifdef _WIN32
constexpr int kReadFlags = _O_RDONLY | _O_BINARY;
int open_raw(const char* path) { return _open(path, kReadFlags); }
int close_raw(int file) { return _close(file); }
long read_raw(int file, void* buffer, std::size_t n) { return _read(file, buffer, static_cast<unsigned>(n)); }
long write_raw(int file, const void* data, std::size_t n) { return _write(file, data, static_cast<unsigned>(n)); }
// Windows has no non-blocking descriptors, so a call never has to wait.
void await(int, short) {}
constexpr short kReadable = 0;
constexpr short kWritable = 0;
#else
int open_raw(const char* path) { return ::open(path, O_RDONLY); }
int close_raw(int file) { return ::close(file); }
long read_raw(int file, void* buffer, std::size_t n) { return ::read(file, buffer, n); }
long write_raw(int file, const void* data, std::size_t n) { return ::write(file, data, n); }
// For a descriptor that another program left non-blocking: sleeps until it
// is ready. The next call then says what really happened.
void await(int file, short events) {
    pollfd ready{file, events, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}
constexpr short kReadable = POLLIN;
constexpr short kWritable = POLLOUT;
#endif

constexpr char kProgramName[] = "answer_checker";
constexpr int kStdoutFile = 1;
constexpr int kStderrFile = 2;

// Whether a failed call is worth making again (after waiting, if `events`).
bool retry_after(int error, int file, short events) {
    if (error != EAGAIN && error != EWOULDBLOCK) return error == EINTR;
    await(file, events);
    return true;
}

}  // namespace

void use_binary_stdout() {
#ifdef _WIN32
    _setmode(kStdoutFile, _O_BINARY);
#endif
}

int open_for_reading(const char* path) {
    const int file = open_raw(path);
    return file < 0 ? kNoFile : file;
}

void close_file(int file) {
    // Nothing is decided by a close: every byte needed was read already.
    static_cast<void>(close_raw(file));
}

ReadResult read_some(int file, unsigned char* buffer, std::size_t capacity) {
    long got;
    while ((got = read_raw(file, buffer, capacity)) < 0)
        if (!retry_after(errno, file, kReadable)) return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

int write_stdout(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const long wrote = write_raw(kStdoutFile, data + done, size - done);
        if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
        else if (wrote == 0)
            return EIO;  // a file that takes nothing would take nothing again
        else if (!retry_after(errno, kStdoutFile, kWritable))
            return errno;
    }
    return 0;
}

void report_failure(const char* what, int error) {
    const std::string line = std::string(kProgramName) + ": " + what + ": " + std::strerror(error) + "\n";
    static_cast<void>(write_raw(kStderrFile, line.data(), line.size()));
}

}  // namespace checker
