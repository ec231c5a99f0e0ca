// report_floor REPORT: loads a finished checker report and writes it back to
// standard output one line per write call, as the checker must: the least
// any checker can spend on its output.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    for (std::size_t start = 0; start < report.size();) {
        const std::size_t end = std::min(report.find('\n', start), report.size() - 1) + 1;
        std::fwrite(report.data() + start, 1, end - start, stdout);
        start = end;
    }
    return 0;
}
