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

    explicit DecimalCounter(std::uint32_t start = 0) : hundreds_(start / kStep), last_two_(start % kStep) {
        render_hundreds();
    }

    void advance() {
        if (++last_two_ == kStep) {
            last_two_ = 0;
            ++hundreds_;
            render_hundreds();
        }
    }

    // Writes the number's digits at `out` and returns the end of them. The
    // bytes up to out + kWriteBytes may be overwritten.
    char* write(char* out) const {
        // Everything is loaded before the first store: a store through a char
        // pointer could change the counter, as far as the compiler knows.
        const int length = hundreds_length_;
        const std::uint32_t last_two = last_two_;
        char hundreds[kHundredsBytes];
        std::memcpy(hundreds, hundreds_text_, kHundredsBytes);
        char pair[2];
        std::memcpy(pair, kPairs + 2 * last_two, 2);
        if (length == 0) {
            // Below 100: one digit or two, without a leading zero. Two bytes
            // go out either way; a lone digit's second is overwritten next.
            const unsigned one = last_two < 10;
            const char below_hundred[2] = {pair[one], pair[1]};
            std::memcpy(out, below_hundred, 2);
            return out + 2 - one;
        }
        std::memcpy(out, hundreds, kHundredsBytes);
        std::memcpy(out + length, pair, 2);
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

    void render_hundreds() {
        hundreds_length_ = 0;
        if (hundreds_ == 0) return;
        hundreds_length_ = static_cast<int>(std::to_chars(hundreds_text_, hundreds_text_ + kHundredsBytes, hundreds_).ptr -
                                            hundreds_text_);
    }

    std::uint32_t hundreds_;
    std::uint32_t last_two_;
    char hundreds_text_[kHundredsBytes] = {};
    int hundreds_length_ = 0;
};

}  // namespace scorer
