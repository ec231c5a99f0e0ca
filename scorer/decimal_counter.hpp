// Counts 1, 2, 3 and on as decimal text without converting a binary number
// for each step: the low eight digits are kept one per byte and stepped with
// a few word operations, the rest (at most two digits) as a small number.
#pragma once

#include <cstdint>

namespace scorer {

class DecimalCounter {
public:
    // At most this many bytes are stored by write(), even for shorter numbers.
    static constexpr int kWriteBytes = 10;

    explicit DecimalCounter(std::uint32_t start = 0) : high_(start / kLowLimit) {
        std::uint32_t low = start % kLowLimit;
        for (int i = 0; i < kLowDigits; ++i, low /= 10) low_ |= std::uint64_t{low % 10} << (8 * i);
        while (width_ < kLowDigits && (low_ >> (8 * width_)) != 0) ++width_;
    }

    void advance() {
        low_ = next_digits(low_);
        if (low_ == 0) ++high_;  // the low eight digits wrapped to zero
        if (width_ < kLowDigits && (low_ >> (8 * width_)) != 0) ++width_;
    }

    // Writes the number's digits at `out` and returns the end of them. The
    // bytes up to out + kWriteBytes may be overwritten.
    char* write(char* out) const {
        const std::uint64_t text = reversed_bytes(low_ | kAsciiZeros);
        if (high_ == 0) {
            store(out, text >> (8 * (kLowDigits - width_)));
            return out + width_;
        }
        if (high_ >= 10) *out++ = static_cast<char>('0' + high_ / 10);
        *out++ = static_cast<char>('0' + high_ % 10);
        store(out, text);
        return out + kLowDigits;
    }

private:
    static constexpr int kLowDigits = 8;
    static constexpr std::uint32_t kLowLimit = 100000000;
    static constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ULL;

    // Adds one to eight decimal digits, least significant in the low byte.
    // Every byte is given 0xF6 beforehand, so a 9 plus a carry overflows into
    // the next byte as a decimal carry would; the bytes that did not
    // overflow (top bit still set) then give their 0xF6 back.
    static std::uint64_t next_digits(std::uint64_t digits) {
        const std::uint64_t sum = digits + 0xF6F6F6F6F6F6F6F7ULL;
        const std::uint64_t kept = (sum & 0x8080808080808080ULL) >> 7;
        return sum - kept * 0xF6;
    }

    static std::uint64_t reversed_bytes(std::uint64_t x) {
        x = ((x & 0x00FF00FF00FF00FFULL) << 8) | ((x >> 8) & 0x00FF00FF00FF00FFULL);
        x = ((x & 0x0000FFFF0000FFFFULL) << 16) | ((x >> 16) & 0x0000FFFF0000FFFFULL);
        return (x << 32) | (x >> 32);
    }

    // The low byte first, on any platform.
    static void store(char* out, std::uint64_t text) {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(text >> (8 * i));
    }

    std::uint64_t low_ = 0;
    unsigned high_ = 0;
    int width_ = 1;
};

}  // namespace scorer
