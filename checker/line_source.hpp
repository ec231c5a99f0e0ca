// Reads a file line by line out of blocks: a byte at a time where the bytes
// matter one by one, or a run of bytes at once (those in hand, compared or
// skipped with memcmp and memchr) where a long line's bytes past the shown
// ones need only be compared or passed. A line ends at a line feed, at a
// carriage return right before a line feed, or at the end of the file; once
// the file has ended, every further line is empty. A read error ends the
// file too, and is remembered, so that what could not be read is never
// judged as missing lines.
#pragma once

#include <cstddef>
#include <cstring>

#include "file_io.hpp"

namespace checker {

inline constexpr int kLineEnd = -1;
inline constexpr std::size_t kReadBlock = 64 * 1024;

// Where a LineSource takes its bytes from: a file, or a test's stand-in.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // What is ready, as `read_some` gives it.
    virtual ReadResult read(unsigned char* buffer, std::size_t capacity) = 0;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int file) : file_(file) {}
    ReadResult read(unsigned char* buffer, std::size_t capacity) override {
        return read_some(file_, buffer, capacity);
    }

private:
    int file_;
};

class LineSource {
public:
    explicit LineSource(ByteSource& source) : source_(source) {}
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // The next byte of the current line (0 to 255), or kLineEnd at its end.
    int next_in_line() {
        if (cursor_ == end_ && !refill()) return kLineEnd;
        const unsigned char c = *cursor_++;
        if (c == '\n') return kLineEnd;
        if (c == '\r' && next_is_line_feed()) {
            ++cursor_;
            return kLineEnd;
        }
        return c;
    }

    // The errno of the read that failed, or 0.
    int read_error() const { return error_; }

    // The bytes in hand, read but not yet taken; none while the current
    // block is used up (the next byte taken reads on).
    const unsigned char* in_hand() const { return cursor_; }
    std::size_t in_hand_count() const { return static_cast<std::size_t>(end_ - cursor_); }
    // Takes `n` bytes in hand, none of them a line feed, nor a carriage
    // return that might end the line.
    void take(std::size_t n) { cursor_ += n; }

    // Passes the rest of the current line, its end included, by the line
    // feed that ends it (a carriage return before it needs no look).
    void skip_rest_of_line() {
        for (;;) {
            if (cursor_ == end_ && !refill()) return;
            const void* lf = std::memchr(cursor_, '\n', in_hand_count());
            if (lf != nullptr) {
                cursor_ = static_cast<const unsigned char*>(lf) + 1;
                return;
            }
            cursor_ = end_;
        }
    }

private:
    bool next_is_line_feed() {
        if (cursor_ == end_ && !refill()) return false;
        return *cursor_ == '\n';
    }

    // Takes whatever the source has ready, so that a line that has arrived
    // is seen without waiting for a whole block.
    bool refill() {
        if (ended_) return false;
        const ReadResult got = source_.read(buffer_, kReadBlock);
        error_ = got.error;
        ended_ = got.bytes == 0;
        cursor_ = buffer_;
        end_ = buffer_ + got.bytes;
        return !ended_;
    }

    ByteSource& source_;
    unsigned char buffer_[kReadBlock];
    const unsigned char* cursor_ = buffer_;
    const unsigned char* end_ = buffer_;
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace checker
