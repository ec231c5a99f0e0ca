// How the bytes at the start of a text read as UTF-8, for the judge's tools
// that show another program's bytes: what is a character a terminal or a
// page shows as itself, and what must be escaped.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

enum class Utf8 {
    kShown,       // a well-formed character of 2 to 4 bytes, not a C1 control
    kUnfinished,  // a well-formed start of one that the text ends in
    kEscaped,     // anything else: the first byte is escaped
};

struct Utf8Start {
    Utf8 kind;
    std::size_t length;  // kShown: the character's bytes
};

inline constexpr unsigned char kContinuationLow = 0x80;
inline constexpr unsigned char kContinuationHigh = 0xBF;
// The second byte of U+00A0, the first character after the C1 controls
// (U+0080 to U+009F), which terminals act on as they do on ESC sequences.
inline constexpr unsigned char kFirstAfterC1 = 0xA0;

// Reads the character that starts with a byte of 0x80 or more, by the
// well-formed sequences of UTF-8: no overlong form, no surrogate, nothing
// past U+10FFFF. The bounds of the second byte are what rule those out.
inline Utf8Start utf8_start(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 0;
    unsigned char low = kContinuationLow;
    unsigned char high = kContinuationHigh;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) low = kFirstAfterC1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Utf8::kEscaped, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == rest.size()) return {Utf8::kUnfinished, 0};
        const auto c = static_cast<unsigned char>(rest[i]);
        if (c < low || c > high) return {Utf8::kEscaped, 0};
        low = kContinuationLow;
        high = kContinuationHigh;
    }
    return {Utf8::kShown, length};
}

} // namespace text
