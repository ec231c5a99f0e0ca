// Reads a file line by line, a byte at a time, out of blocks. A line ends at
// a line feed, at a carriage return right before a line feed, or at the end
// of the file; once the file has ended, every further line is empty. A read
// error ends the file too, and is remembered, so that what could not be read
// is never judged as missing lines.
#pragma once

#include <cstddef>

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
