// Any byte string as the scorer's input: the run ends, writes only result
// lines of the right shape, numbered 1, 2, 3 and on, and exactly one line per
// counted ticket (none when the draws or the count cannot be read), and its
// output is byte for byte the plain model's, on both ways of reading tickets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference_reads.hpp"
#include "scan_paths.hpp"
#include "scorer_model.hpp"
#include "scorer.hpp"

namespace {

constexpr std::int32_t kMaxCheckedCount = 100000;
constexpr std::size_t kHeadNumbers = 19;

struct StringSink {
    std::string text;
    void write(const char* data, std::size_t size) { text.append(data, size); }
};

// "INDEX[ D M]...": draws in rising order, 3 to 36 for draws 1 and 2,
// exactly 6 for draw 3.
bool is_result_line(const std::string& line, std::int64_t index) {
    if (line.rfind(std::to_string(index), 0) != 0) return false;
    std::size_t at = std::to_string(index).size();
    int last_draw = 0;
    while (at < line.size()) {
        if (line[at] != ' ' || at + 3 >= line.size() || line[at + 2] != ' ') return false;
        const int draw = line[at + 1] - '0';
        if (draw <= last_draw || draw > 3) return false;
        last_draw = draw;
        const std::size_t digits = line.find(' ', at + 3);
        const std::string count = line.substr(at + 3, digits == std::string::npos ? std::string::npos : digits - at - 3);
        if (count.empty() || count.size() > 2 || count[0] == '0') return false;
        const int matches = std::stoi(count);
        if (draw == 3 ? matches != 6 : (matches < 3 || matches > 36)) return false;
        at += 3 + count.size();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto head = reference::reads(text, kHeadNumbers);
    // Counts beyond this would only make the run long, not different.
    if (head.size() == kHeadNumbers && head.back() > kMaxCheckedCount) return 0;
    const std::int64_t expected_lines = head.size() < kHeadNumbers ? 0 : std::max(head.back(), 0);

    // Every way of reading tickets, each with its own block size, so that
    // numbers end where the data read so far ends.
    static const std::vector<scorer::ScanPath> paths = [] {
        std::vector<scorer::ScanPath> runnable;
        for (const scorer::ScanPath& path : reference::every_scan_path()) {
            if (reference::host_runs(path))
                runnable.push_back(path);
            else
                std::fprintf(stderr, "scorer_fuzz: skipped the %s path: %s\n", reference::name_of(path).c_str(),
                             reference::kNoVectorPath);
        }
        return runnable;
    }();
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        reference::ChunkedInput input{text, 1 + (size + i * 61) % 97};
        StringSink sink;
        scorer::run_scorer(input, sink, paths[i]);
        outputs.push_back(sink.text);
    }
    const std::string& output = outputs[0];
    for (const std::string& other : outputs)
        if (other != output) std::abort();

    std::int64_t index = 0;
    for (std::size_t start = 0; start < output.size(); ++index) {
        const std::size_t lf = output.find('\n', start);
        if (lf == std::string::npos) std::abort();  // every line ends with a line feed
        if (!is_result_line(output.substr(start, lf - start), index + 1)) std::abort();
        start = lf + 1;
    }
    if (index != expected_lines) std::abort();
    if (output != reference::model_scorer_output(text)) std::abort();
    return 0;
}
