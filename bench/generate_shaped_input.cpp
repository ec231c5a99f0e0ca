// generate_shaped_input SHAPE N [SEED]: writes a scorer input of N tickets to
// standard output, in one of the shapes the scorer's benchmark measures:
//   irregular  numbers 1 to 49 with CR LF line ends, runs of blanks, tabs,
//              \v and \f between them, tickets split over lines, and about
//              one number in a hundred written with "+" or leading zeros;
//   wide       random signed 32-bit values, 6 in 49 of them from the draws.
// The same SEED gives the same input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kHighest = 49;
constexpr std::size_t kFlushAt = 1 << 16;

class Shape {
public:
    Shape(bool wide, unsigned seed) : wide_(wide), random_(seed) {
        for (auto& value : draws_)
            value = wide ? static_cast<std::int32_t>(random_()) : 1 + static_cast<std::int32_t>(random_() % kHighest);
    }
    std::string draw_text(int draw) const {
        std::string text;
        for (int n = 0; n < 6; ++n) {
            text += std::to_string(draws_[draw * 6 + n]);
            text += n < 5 ? ' ' : '\n';
        }
        return text;
    }
    void append_number(std::string& out) {
        if (wide_) {
            const bool from_draw = random_() % kHighest < 6;
            out += std::to_string(from_draw ? draws_[random_() % 18] : static_cast<std::int32_t>(random_()));
            return;
        }
        const auto roll = random_() % 200;
        if (roll == 0) out += '+';
        if (roll == 1) out += "00";
        out += std::to_string(1 + random_() % kHighest);
    }
    void append_gap(std::string& out, int position) {
        if (wide_) {
            out += position == 5 ? "\n" : " ";
            return;
        }
        static const char* const kGaps[] = {" ", " ", " ", "  ", "\t", " \t ", "\v", "\f", "\r\n"};
        out += position == 5 || random_() % 40 == 0 ? "\r\n" : kGaps[random_() % 9];
    }

private:
    bool wide_;
    std::mt19937 random_;
    std::int32_t draws_[18];
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "irregular") != 0 && std::strcmp(argv[1], "wide") != 0)) {
        std::fputs("usage: generate_shaped_input irregular|wide N [SEED]\n", stderr);
        return 2;
    }
    Shape shape(std::strcmp(argv[1], "wide") == 0, argc > 3 ? static_cast<unsigned>(std::atoll(argv[3])) : 1u);
    const long long tickets = std::atoll(argv[2]);
    std::string out;
    for (int draw = 0; draw < 3; ++draw) out += shape.draw_text(draw);
    out += std::to_string(tickets);
    out += "\r\n";
    for (long long t = 0; t < tickets; ++t) {
        for (int n = 0; n < 6; ++n) {
            shape.append_number(out);
            shape.append_gap(out, n);
        }
        if (out.size() > kFlushAt) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
