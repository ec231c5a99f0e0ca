// The scorer's only platform calls: raw reads of standard input and raw
// writes of standard output. The standard streams would wait until a block is
// full before handing it over, which holds back result lines from a user
// typing at a terminal; and on Windows they would turn every line feed into
// CR LF. (The checker's file_io.hpp has the same shape and names.)
#pragma once

#include <cerrno>
#include <cstddef>

namespace scorer {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;

struct ReadResult {
    std::size_t bytes = 0;  // 0 with no error: the end of the input
    int error = 0;          // an errno value, 0 when the read succeeded
};

// Puts standard input and output in binary mode where the platform has a
// text mode, so every platform reads and writes the same bytes.
void use_binary_mode();

// What `file` has ready, at least one byte unless it has ended; waits only
// when nothing is ready (also when the descriptor is non-blocking).
ReadResult read_some(int file, char* buffer, std::size_t capacity);

// Hands every byte to standard output, however many calls that takes and
// however slowly the reader drains them; returns 0, or the errno of a write
// that failed for good.
int write_stdout(const char* data, std::size_t size);

// "ticket_scorer: WHAT: <the error's text>" and a line feed, on standard
// error, the one thing the scorer ever writes there.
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

}  // namespace scorer
