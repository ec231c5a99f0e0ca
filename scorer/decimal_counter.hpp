// Counts 1, 2, 3 and on as decimal text without converting a binary number
// for each step. The text stands in 16 bytes, followed by a line feed: a
// step adds one to its units digit, and only every tenth step carries into
// the digits before it, so that writing a number is one 16-byte store.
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
        } else {
            units_ = 0;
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
        unit_ = unit_at(length_ - 1);
    }

    // The units digit went from 9 to 0: the digits before it that are 9
    // become 0 too, and the first that is not goes up by one; where all were
    // 9, the number is a 1 and zeros, one digit longer. (The text goes
    // through an array here, a copy of it, so that the counter's own value
    // need never be kept in memory.)
    void carry() {
        char text[kWriteBytes];
        const TextBytes old = text_;
        std::memcpy(text, &old, kWriteBytes);
        int digit = length_ - 1;
        while (digit >= 0 && text[digit] == '9') text[digit--] = '0';
        if (digit >= 0) {
            ++text[digit];
        } else {
            text[0] = '1';
            text[length_] = '0';
            text[length_ + 1] = '\n';
            ++length_;
            unit_ = unit_at(length_ - 1);
        }
        text_ = bytes_of(text);
    }

    static TextBytes bytes_of(const char* text) {
        TextBytes bytes;
        std::memcpy(&bytes, text, kWriteBytes);
        return bytes;
    }
    static TextBytes unit_at(int digit) {
        char unit[kWriteBytes] = {};
        unit[digit] = 1;
        return bytes_of(unit);
    }

    TextBytes text_;  // the digits, a line feed, then zeros
    TextBytes unit_;  // 1 at the units digit, 0 elsewhere
    int length_ = 0;
    std::uint32_t units_ = 0;  // the units digit's value
};

}  // namespace scorer
