// The checker's only platform calls. Files are read through raw descriptors
// because a standard stream waits until its buffer is full: a pipe or FIFO
// from a program still running would hold back report lines, or leave the
// checker waiting for bytes that it will never need. Standard output is
// written raw as well, one call per line, and in binary mode everywhere.
// (The scorer's std_streams.hpp has the same shape and names.)
#pragma once

#include <cerrno>
#include <cstddef>

namespace checker {

inline constexpr int kStdout = 1;
inline constexpr int kNoFile = -1;

struct ReadResult {
    std::size_t bytes = 0;  // 0 with no error: the end of the file
    int error = 0;          // an errno value, 0 when the read succeeded
};

// Puts standard output in binary mode where the platform has a text mode,
// so every platform writes the same bytes.
void use_binary_mode();

// A descriptor open for reading in binary mode (and blocking, so that a FIFO
// waits for its writer), or kNoFile.
int open_for_reading(const char* path);
void close_file(int file);

// What `file` has ready, at least one byte unless it has ended; waits only
// when nothing is ready (also when the descriptor is non-blocking).
ReadResult read_some(int file, unsigned char* buffer, std::size_t capacity);

// Hands every byte to standard output, however many calls that takes and
// however slowly the reader drains them; returns 0, or the errno of a write
// that failed for good.
int write_stdout(const char* data, std::size_t size);

// "answer_checker: WHAT: <the error's text>" and a line feed, on standard
// error, the one thing the checker ever writes there.
void report_failure(const char* what, int error);

// The loop of every write: `raw_write(data, size)` is one platform call,
// returning the count it took or -1 with errno set. It goes on after a
// partial write and after EINTR, and after `await_writable()` when the
// descriptor would block. Returns 0, or the errno of a write that failed for
// good; a write that takes nothing is EIO, as it would take nothing again.
template <class RawWrite, class AwaitWritable>
int write_all(const char* data, std::size_t size, RawWrite raw_write, AwaitWritable await_writable) {
    while (size > 0) {
        const long wrote = raw_write(data, size);
        if (wrote > 0) {
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        } else if (wrote == 0) {
            return EIO;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            await_writable();
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace checker
