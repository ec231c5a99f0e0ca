// generate_input N [SEED]: writes a scorer input to standard output: three
// draws of six different numbers from 1 to 49, the count N, then N tickets of
// six numbers from 1 to 49, one ticket a line. The same SEED gives the same
// input.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kHighest = 49;

void append_number(std::string& out, int value) {
    out += std::to_string(value);
}

void append_draw(std::string& out, std::mt19937& random) {
    bool taken[kHighest + 1] = {};
    for (int n = 0; n < 6; ++n) {
        int value;
        do value = 1 + static_cast<int>(random() % kHighest);
        while (taken[value]);
        taken[value] = true;
        if (n > 0) out += ' ';
        append_number(out, value);
    }
    out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: generate_input N [SEED]\n", stderr);
        return 2;
    }
    const long long tickets = std::atoll(argv[1]);
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoll(argv[2])) : 1u);
    std::string out;
    for (int d = 0; d < 3; ++d) append_draw(out, random);
    out += std::to_string(tickets) + '\n';
    for (long long t = 0; t < tickets; ++t) {
        for (int n = 0; n < 6; ++n) {
            if (n > 0) out += ' ';
            append_number(out, 1 + static_cast<int>(random() % kHighest));
        }
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
