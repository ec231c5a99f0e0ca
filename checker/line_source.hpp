// Reads a file line by line, a byte at a time, out of large blocks. A line
// ends at a line feed, at a carriage return right before a line feed, or at
// the end of the file; once the file has ended, every further line is empty.
#pragma once

#include <cstddef>
#include <cstdio>

namespace checker {

inline constexpr int kLineEnd = -1;
inline constexpr std::size_t kReadBlock = 64 * 1024;

class LineSource {
public:
    explicit LineSource(std::FILE* file) : file_(file) {}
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

private:
    bool next_is_line_feed() {
        if (cursor_ == end_ && !refill()) return false;
        return *cursor_ == '\n';
    }

    // A read error ends the file like its end does: what could not be read
    // compares as missing lines.
    bool refill() {
        if (ended_) return false;
        const std::size_t got = std::fread(buffer_, 1, kReadBlock, file_);
        ended_ = got == 0;
        cursor_ = buffer_;
        end_ = buffer_ + got;
        return got != 0;
    }

    std::FILE* file_;
    unsigned char buffer_[kReadBlock];
    const unsigned char* cursor_ = buffer_;
    const unsigned char* end_ = buffer_;
    bool ended_ = false;
};

}  // namespace checker
