// line_tail_check LINES LAST: reads standard input in blocks and succeeds
// when it held exactly LINES lines, each ended by a line feed, the last of
// them being LAST. Memory stays constant however long the input is.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const unsigned long long want_lines = std::strtoull(argv[1], nullptr, 10);
    const std::string want_last = argv[2];
    static char block[1 << 16];
    unsigned long long lines = 0;
    std::string current;
    std::string last;
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) {
        const char* p = block;
        const char* const end = block + got;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (lf == nullptr) {
                if (current.size() < 64) current.append(p, end);
                break;
            }
            if (current.size() < 64) current.append(p, lf);
            ++lines;
            last.swap(current);
            current.clear();
            p = lf + 1;
        }
    }
    if (!current.empty() || lines != want_lines || last != want_last) {
        std::printf("got %llu lines, the last \"%s\", then \"%s\" without a line feed\n", lines,
                    last.c_str(), current.c_str());
        return 1;
    }
    return 0;
}
