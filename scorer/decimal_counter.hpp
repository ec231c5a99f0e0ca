// Counts 1, 2, 3 and on as decimal text without converting a binary number
// for each step. The text stands in 16 bytes, followed by a line feed, so
// that writing a number is one 16-byte store: a step adds 1 to its units
// digit, every tenth step also carries into the tens in the same addition,
// and only every hundredth goes through the digits one by one.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace scorer {

#if (defined(__GNUC__) || defined(__clang__)) && !defined(SCORER_PLAIN_TEXT_BYTES)
// Sixteen bytes as one value, which the compiler keeps in a vector register
// and adds lane by lane in one instruction. (Other compilers get an array;
// the tests build that too, with SCORER_PLAIN_TEXT_BYTES.)
using TextBytes = unsigned char __attribute__((vector_size(16)));
inline TextBytes add_bytes(TextBytes a, TextBytes b) { return a + b; }
#else
struct TextBytes {
    unsigned char byte[16];
};
inline TextBytes add_bytes(TextBytes a, const TextBytes& b) {
    for (int i = 0; i < 16; ++i) a.byte[i] = static_cast<unsigned char>(a.byte[i] + b.byte[i]);
    return a;
}
#endif

class DecimalCounter {
public:
    // This many bytes are stored by write(), whatever the number's length.
    static constexpr int kWriteBytes = 16;

    explicit DecimalCounter(std::uint32_t start = 0) { set(start); }

    void advance() {
        if (++units_ < kBase) {
            text_ = add_bytes(text_, unit_);
        } else if (++tens_ < kBase) {
            // 9 to 0 in the units, one up in the tens, in one addition.
            units_ = 0;
            text_ = add_bytes(text_, tens_carry_);
        } else {
            carry();
        }
    }

    // Writes the number's digits at `out`, a line feed after them, and
    // returns the end of the digits (where the line feed is). The bytes up
    // to out + kWriteBytes may be overwritten.
    char* write(char* out) const {
        const TextBytes text = text_;
        std::memcpy(out, &text, kWriteBytes);
        return out + length_;
    }

private:
    static constexpr std::uint32_t kBase = 10;
    // 2147483647 has ten digits; with the line feed they fit in the text.
    static constexpr int kMostDigits = 10;
    static_assert(kMostDigits + 1 <= kWriteBytes && sizeof(TextBytes) == kWriteBytes);

    void set(std::uint32_t value) {
        char text[kWriteBytes] = {};
        length_ = static_cast<int>(std::to_chars(text, text + kMostDigits, value).ptr - text);
        text[length_] = '\n';
        text_ = bytes_of(text);
        units_ = value % kBase;
        // Below 10 there are no tens: going past 9 takes carry().
        tens_ = length_ == 1 ? kBase - 1 : value / kBase % kBase;
        set_steps();
    }

    // What a step adds to the text: 1 at the units digit; and where the
    // units go from 9 to 0, that and 1 at the tens digit.
    void set_steps() {
        char unit[kWriteBytes] = {};
        unit[length_ - 1] = 1;
        unit_ = bytes_of(unit);
        if (length_ >= 2) unit[length_ - 2] = 1;
        unit[length_ - 1] = static_cast<char>(1 - static_cast<int>(kBase));
        tens_carry_ = bytes_of(unit);
    }

    // The tens went past 9 too, every hundredth step: the digits before
    // them that are 9 become 0 as well, and the first that is not goes up
    // by one; where all were 9, the number is a 1 and zeros, one digit
    // longer. (The text goes through an array here, a copy of it, so that
    // the counter's own value need never be kept in memory.)
    void carry() {
        char text[kWriteBytes];
        const TextBytes old = text_;
        std::memcpy(text, &old, kWriteBytes);
        units_ = 0;
        int digit = length_ - 1;
        while (digit >= 0 && text[digit] == '9') text[digit--] = '0';
        if (digit >= 0) {
            ++text[digit];
        } else {
            text[0] = '1';
            text[length_] = '0';
            text[length_ + 1] = '\n';
            ++length_;
            set_steps();
        }
        // 0, but for 10, the one number that gains its tens here.
        tens_ = static_cast<std::uint32_t>(text[length_ - 2] - '0');
        text_ = bytes_of(text);
    }

    static TextBytes bytes_of(const char* text) {
        TextBytes bytes;
        std::memcpy(&bytes, text, kWriteBytes);
        return bytes;
    }

    TextBytes text_;        // the digits, a line feed, then zeros
    TextBytes unit_;        // see set_steps()
    TextBytes tens_carry_;  // see set_steps()
    int length_ = 0;
    std::uint32_t units_ = 0;  // the units digit's value
    std::uint32_t tens_ = 0;   // the tens digit's value
};

}  // namespace scorer
