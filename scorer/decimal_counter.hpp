// Counts 1, 2, 3 and on as decimal text without converting a binary number
// for each step: the text of the number divided by 100 is kept and renewed
// only every hundredth step, and the last two digits come from a table.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace scorer {

class DecimalCounter {
public:
    // At most this many bytes are stored by write(), even for shorter numbers.
    static constexpr int kWriteBytes = 10;

    explicit DecimalCounter(std::uint32_t start = 0)
        : hundreds_(start / kStep), last_two_(start % kStep), hundreds_text_(render(hundreds_)) {}

    void advance() {
        if (++last_two_ == kStep) {
            last_two_ = 0;
            ++hundreds_;
            hundreds_text_ = render(hundreds_);
        }
    }

    // Writes the number's digits at `out` and returns the end of them. The
    // bytes up to out + kWriteBytes may be overwritten.
    char* write(char* out) const {
        // Everything is loaded before the first store: a store through a char
        // pointer could change the counter, as far as the compiler knows.
        const int length = hundreds_text_.length;
        const std::uint32_t last_two = last_two_;
        const std::uint64_t hundreds = hundreds_text_.bytes;
        const char* const pair = kPairs + 2 * last_two;
        if (length == 0) {
            // Below 100: one digit or two, without a leading zero. Two bytes
            // go out either way (the table has a byte past every pair); a
            // lone digit's second is overwritten next.
            const unsigned one = last_two < 10;
            std::uint16_t below_hundred;
            std::memcpy(&below_hundred, pair + one, 2);
            std::memcpy(out, &below_hundred, 2);
            return out + 2 - one;
        }
        // The pair is a number too, rather than an array, which the
        // compiler would keep in memory.
        std::uint16_t last_digits;
        std::memcpy(&last_digits, pair, 2);
        std::memcpy(out, &hundreds, kHundredsBytes);
        std::memcpy(out + length, &last_digits, 2);
        return out + length + 2;
    }

private:
    static constexpr std::uint32_t kStep = 100;
    // 2147483647 / 100 has eight digits.
    static constexpr int kHundredsBytes = 8;
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";

    // The text of the hundreds (none for 0), its bytes kept in a number
    // rather than an array, so that a counter is a few plain values that can
    // stay in registers. They go in and out by memcpy, in the same order on
    // every platform.
    struct Text {
        std::uint64_t bytes;
        int length;
    };
    static Text render(std::uint32_t hundreds) {
        char text[kHundredsBytes] = {};
        const int length =
            hundreds == 0 ? 0 : static_cast<int>(std::to_chars(text, text + kHundredsBytes, hundreds).ptr - text);
        Text rendered{0, length};
        std::memcpy(&rendered.bytes, text, kHundredsBytes);
        return rendered;
    }

    std::uint32_t hundreds_;
    std::uint32_t last_two_;
    Text hundreds_text_;
};

}  // namespace scorer
