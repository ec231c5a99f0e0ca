// input_validator < INPUT: the problem package's input format validator.
// Exit status 42 when INPUT is a well-formed test input, 43 otherwise.
//
// Well-formed: whole numbers separated by white space (blank, tab, line
// feed, carriage return, vertical tab, form feed), each an optional sign and
// one or more decimal digits (leading zeros allowed) in the signed 32-bit
// range, as the scorer reads them: three draws of six, a ticket count of 0
// or more, then exactly that many tickets of six. Only white space may
// follow the last ticket: the scorer would never read anything after it,
// but a test input that holds more is a mistake of the test's maker.
// Reads its input once, in constant memory.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kWellFormed = 42;
constexpr int kMalformed = 43;
constexpr int kHeaderNumbers = 18;
constexpr int kNumbersPerTicket = 6;
constexpr std::size_t kLongestToken = 11;  // a sign and ten digits

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next token, or nothing at the input's end. Leading zeros after the
// sign are dropped as they come (a number may have any number of them), and
// a token longer than any number in range is cut there and fails as one.
std::optional<std::string> next_token(std::FILE* in) {
    int c;
    while ((c = std::getc(in)) != EOF && is_space(c)) {
    }
    if (c == EOF) return std::nullopt;
    std::string token;
    bool first = true, zeros = false, nonzero = false, stray = false;
    for (; c != EOF && !is_space(c); c = std::getc(in)) {
        const bool sign = first && (c == '+' || c == '-');
        first = false;
        stray = stray || (!sign && (c < '0' || c > '9'));
        if (!sign && !nonzero && c == '0') {
            zeros = true;
            continue;
        }
        nonzero = nonzero || !sign;
        if (token.size() <= kLongestToken) token += static_cast<char>(c);
    }
    if (stray) return std::string("?");   // no number
    if (!nonzero && zeros) token += '0';  // only zeros: the number 0
    return token;
}

std::optional<std::int32_t> as_number(const std::string& token) {
    std::size_t at = token.empty() || (token[0] != '+' && token[0] != '-') ? 0 : 1;
    const bool negative = at == 1 && token[0] == '-';
    if (at == token.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; at < token.size(); ++at) {
        const char c = token[at];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool well_formed(std::FILE* in) {
    std::optional<std::int32_t> count;
    for (int i = 0; i <= kHeaderNumbers; ++i) {
        const auto token = next_token(in);
        if (!token) return false;
        count = as_number(*token);
        if (!count) return false;
    }
    if (*count < 0) return false;
    for (std::int64_t left = std::int64_t{*count} * kNumbersPerTicket; left > 0; --left) {
        const auto token = next_token(in);
        if (!token || !as_number(*token)) return false;
    }
    return !next_token(in) && !std::ferror(in);
}

}  // namespace

int main() { return well_formed(stdin) ? kWellFormed : kMalformed; }
