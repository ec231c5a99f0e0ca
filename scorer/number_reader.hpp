// Reads whole numbers from a byte source exactly as `std::istream >> int`
// does in the classic locale: leading white space skipped, an optional sign,
// one or more decimal digits, stopping at the first byte that cannot continue
// the number. A number outside the signed 32-bit range, a missing digit or the
// end of the input fails the read, and every read after a failed one fails too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scorer {

inline constexpr std::size_t kInputBlock = 128 * 1024;

inline bool is_blank_space(unsigned char c) {
    // The classic locale's white space: blank, \t, \n, \v, \f, \r.
    return c == ' ' || static_cast<unsigned char>(c - '\t') < 5;
}

inline bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The largest magnitude a 32-bit number may have, by its sign. Computed, not
// chosen: a sign is as unpredictable as the numbers, and a compiler may
// make a choice a branch.
inline std::uint64_t magnitude_limit(bool negative) { return 2147483647ULL + negative; }

// The number of that magnitude and sign, without a branch either.
inline std::int64_t signed_value(std::uint64_t magnitude, bool negative) {
    const auto sign = static_cast<std::uint64_t>(negative);
    return static_cast<std::int64_t>((magnitude ^ (0 - sign)) + sign);
}

// The digit's value, or 10 or more for any other byte.
inline unsigned digit_value(char c) { return static_cast<unsigned char>(c - '0'); }

// Source must provide `std::size_t fill(char* buf, std::size_t cap)`, which
// blocks until at least one byte is available and returns 0 only at the end.
template <class Source>
class NumberReader {
public:
    explicit NumberReader(Source& source) : source_(source) {}

    // Reads the next number into `value`; returns false when the read fails.
    bool next(std::int32_t& value) { return next_numbers(&value, 1) == 1; }

    // Reads up to `wanted` numbers into `values` and returns how many were
    // read before one failed (every read after a failed one fails too).
    int next_numbers(std::int32_t* values, int wanted) {
        if (failed_) return 0;
        // The common number, up to nine digits and ending inside the block, is
        // read here with the cursor kept in a register; nine digits cannot
        // leave the 32-bit range. The rest (a block to refill, a longer
        // number, a failure) is left to the careful path.
        const char* p = cursor_;
        for (int i = 0; i < wanted; ++i) {
            while (is_blank_space(static_cast<unsigned char>(*p))) ++p;
            const char* const start = p;
            bool negative = false;
            if (!is_digit(static_cast<unsigned char>(*p))) {
                negative = *p == '-';
                p += negative || *p == '+';
            }
            // One or two digits, the usual case, are told apart without a
            // branch: which one comes is as unpredictable as the numbers.
            const unsigned first = digit_value(p[0]);
            const unsigned second = digit_value(p[1]);
            const unsigned two = second < 10;
            const char* const after = p + 1 + two;
            if (first < 10 && !is_digit(static_cast<unsigned char>(*after)) && after != end_) {
                values[i] = to_int(first * (1 + 9 * two) + (second & (0u - two)), negative);
                p = after;
                continue;
            }
            const char* const digits = p;
            std::uint32_t magnitude = 0;  // wraps harmlessly on a long run, which goes the careful way
            while (is_digit(static_cast<unsigned char>(*p)))
                magnitude = magnitude * 10 + static_cast<unsigned char>(*p++ - '0');
            const auto length = static_cast<std::size_t>(p - digits);
            if (length - 1 < kQuickDigits && p != end_) {
                values[i] = to_int(magnitude, negative);
                continue;
            }
            cursor_ = start;
            if (!next_carefully(values[i])) return i;
            p = cursor_;
        }
        cursor_ = p;
        return wanted;
    }

    // For a scanner that reads numbers straight out of the block: the bytes
    // not read yet are [position(), block_end()), and skip_to() hands back
    // how far it read. It must stop only right after a number or on white
    // space, and leave everything unusual to next().
    const char* position() const { return cursor_; }
    const char* block_end() const { return end_; }
    void skip_to(const char* position) { cursor_ = position; }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t kQuickDigits = 9;
    // NULs after the block: the quick paths look up to two bytes past the
    // byte they stand on, which may be the block's end.
    static constexpr std::size_t kPadding = 3;
    static constexpr std::size_t kFrontPadding = 16;

    bool next_carefully(std::int32_t& value) {
        if (failed_) return false;
        if (!skip_space() || !read_number(value)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // Magnitudes are clamped just past the largest one allowed, so that a
    // number of any length keeps its digits consumed without overflowing.
    static constexpr std::uint64_t kMagnitudeCap = 2147483649ULL;

    bool skip_space() {
        for (;;) {
            while (is_blank_space(static_cast<unsigned char>(*cursor_))) ++cursor_;
            if (cursor_ != end_) return true;
            if (!refill()) return false;
        }
    }

    bool read_number(std::int32_t& value) {
        bool negative = false;
        if (*cursor_ == '+' || *cursor_ == '-') {
            negative = *cursor_ == '-';
            ++cursor_;
            if (cursor_ == end_ && !refill()) return false;
        }
        if (!is_digit(static_cast<unsigned char>(*cursor_))) return false;
        std::uint64_t magnitude = 0;
        for (;;) {
            while (is_digit(static_cast<unsigned char>(*cursor_))) {
                magnitude = magnitude * 10 + static_cast<unsigned char>(*cursor_ - '0');
                if (magnitude > kMagnitudeCap) magnitude = kMagnitudeCap;
                ++cursor_;
            }
            // A number that reaches the end of the input is complete.
            if (cursor_ != end_ || !refill()) break;
        }
        if (magnitude > magnitude_limit(negative)) return false;
        value = to_int(magnitude, negative);
        return true;
    }

    static std::int32_t to_int(std::uint64_t magnitude, bool negative) {
        return static_cast<std::int32_t>(signed_value(magnitude, negative));
    }

    // Loads the next block. The bytes after it are NULs, which are neither
    // space nor digit, so every scanning loop stops at the block's end by
    // itself.
    bool refill() {
        if (at_end_) return false;
        const std::size_t got = source_.fill(buffer_, kInputBlock);
        if (got == 0) at_end_ = true;
        cursor_ = buffer_;
        end_ = buffer_ + got;
        for (std::size_t i = 0; i < kPadding; ++i) buffer_[got + i] = '\0';
        return got != 0;
    }

    Source& source_;
    // NULs before the block too, so that a scanner may load the 16 bytes
    // that end at any position: the bytes before the block are never digits.
    char storage_[kFrontPadding + kInputBlock + kPadding] = {};
    char* const buffer_ = storage_ + kFrontPadding;
    const char* cursor_ = buffer_;
    const char* end_ = buffer_;
    bool failed_ = false;
    bool at_end_ = false;
};

}  // namespace scorer
