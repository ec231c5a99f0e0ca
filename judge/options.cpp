#include "options.hpp"

#include "outside.hpp"
#include "run_users.hpp"
#include "system.hpp"

namespace judge {

namespace {

constexpr std::int64_t kMostMib = std::int64_t{1} << 22;  // 4 TiB
constexpr std::int64_t kMostCount = 1 << 20;
constexpr std::int64_t kFewestFiles = 4;  // descriptors 0 to 2 and one of the program's own
constexpr std::int64_t kLowestFirstUid = 1000;
constexpr std::int64_t kWallExtraMs = 1000;

bool variable_name(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A whole number within [least, most], or -1.
std::int64_t count_in(const std::string& text, std::int64_t least, std::int64_t most) {
    const std::int64_t value = runner::parse_count(text);
    return value >= least && value <= most ? value : -1;
}

struct Reader {
    const std::vector<std::string>& words;
    std::size_t at = 0;
    Parsed parsed;

    bool fail(const std::string& problem) {
        parsed.request = Request::kUsageError;
        parsed.problem = problem;
        return false;
    }

    // The option's value: the next word.
    bool value(const std::string& name, std::string& out) {
        if (at + 1 >= words.size()) return fail("option " + name + " needs a value");
        out = words[++at];
        return true;
    }

    bool seconds(const std::string& name, std::int64_t& out) {
        std::string text;
        if (!value(name, text)) return false;
        out = runner::parse_milliseconds(text);
        if (out <= 0)
            return fail("not a time in seconds above 0 and at most a day, with at most three decimals: '" + text + "'");
        return true;
    }

    bool count(const std::string& name, std::int64_t& out, std::int64_t least, std::int64_t most,
               const char* what) {
        std::string text;
        if (!value(name, text)) return false;
        out = count_in(text, least, most);
        if (out < 0) return fail(std::string(what) + ": '" + text + "'");
        return true;
    }

    bool variable() {
        std::string text;
        if (!value("-e", text)) return false;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos) return fail("not NAME=VALUE: '" + text + "'");
        const std::string name = text.substr(0, equals);
        if (!variable_name(name)) return fail("not a variable name: '" + name + "'");
        parsed.options.variables.emplace_back(name, text.substr(equals + 1));
        return true;
    }

    bool option(const std::string& name) {
        Options& o = parsed.options;
        if (name == "-t") return seconds(name, o.cpu_ms);
        if (name == "-w") return seconds(name, o.wall_ms);
        if (name == "-m") return count(name, o.memory_mib, 0, kMostMib, "not a memory size in MiB");
        if (name == "-o") return count(name, o.output_mib, 1, kMostMib, "the output limit must be a whole number of MiB, at least 1");
        if (name == "-p") return count(name, o.processes, 1, kMostCount, "the process limit must be a whole number, at least 1");
        if (name == "-f") return count(name, o.files, kFewestFiles, kMostCount, "the descriptor limit must be a whole number, at least 4");
        if (name == "--first-uid")
            return count(name, o.first_uid, kLowestFirstUid, (std::int64_t{1} << 31) - 1 - 2 * runner::kSlots,
                         "not a first uid from 1000 that leaves room for every run's users");
        if (name == "-r") return value(name, o.root) && (!o.root.empty() || fail("-r needs a folder"));
        if (name == "-d") return value(name, o.results) && (!o.results.empty() || fail("-d needs a folder"));
        if (name == "--json") return value(name, o.json) && (!o.json.empty() || fail("--json needs a file"));
        if (name == "-e") return variable();
        if (name == "-x") return o.stop_at_first = true;
        if (name == "--no-sandbox") {
            o.sandbox = false;
            return true;
        }
        return fail("unknown option " + name);
    }

    void read() {
        parsed.request = Request::kJudge;
        std::vector<std::string> operands;
        for (; at < words.size(); ++at) {
            const std::string& word = words[at];
            if (word == "-h" || word == "--help") {
                parsed.request = Request::kHelp;
                return;
            }
            if (word == "--version") {
                parsed.request = Request::kVersion;
                return;
            }
            if (word == "--") {
                operands.insert(operands.end(), words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
                break;
            }
            if (word.size() > 1 && word[0] == '-') {
                // After PROGRAM an option would be taken for an operand;
                // a program whose name starts with '-' comes after "--".
                if (!operands.empty()) {
                    fail("options come before PROGRAM and CASES_DIR: " + word);
                    return;
                }
                if (!option(word)) return;
                continue;
            }
            operands.push_back(word);
        }
        if (operands.size() != 2) {
            fail("needs a PROGRAM and a CASES_DIR");
            return;
        }
        parsed.options.program = operands[0];
        parsed.options.cases = operands[1];
        if (!parsed.options.root.empty() && !parsed.options.sandbox) fail("-r needs the sandbox");
    }
};

}  // namespace

Parsed parse_arguments(const std::vector<std::string>& arguments) {
    Reader reader{arguments, 0, {}};
    reader.read();
    return reader.parsed;
}

std::int64_t wall_ms(const Options& options) {
    return options.wall_ms > 0 ? options.wall_ms : 2 * options.cpu_ms + kWallExtraMs;
}

const char* const kUsage =
    "usage: ticket_judge [OPTIONS] PROGRAM CASES_DIR\n"
    "Runs PROGRAM on every case of CASES_DIR (a folder per case, with input and\n"
    "solution), each run in a sandbox of its own, judges each output with\n"
    "answer_checker's comparison and prints a table of verdicts.\n"
    "  -t SECONDS     CPU time of the whole run, decimals allowed (10)\n"
    "  -w SECONDS     wall clock (twice the CPU time plus 1)\n"
    "  -m MIB         memory: the whole run's where a memory control group can be\n"
    "                 made, else the address space of each process; 0: none (256)\n"
    "  -o MIB         output limit; also the size of /work, /tmp and /dev/shm (64)\n"
    "  -p COUNT       processes in the sandbox (64)\n"
    "  -f COUNT       open descriptors per process (64)\n"
    "  --first-uid UID\n"
    "                 as root, the first uid of the runs' own users (60000): each\n"
    "                 run takes two, the program's and its keeper's, of 1000\n"
    "  -r ROOT        show the program ROOT's system folders instead of the host's\n"
    "  -e NAME=VALUE  add a variable to the program's environment (repeatable)\n"
    "  -d DIR         write each case's output, errors, report and meta under\n"
    "                 DIR/CASE/ (default: a new folder, named on the first line)\n"
    "  -x             stop at the first case that is not correct\n"
    "  --json FILE    write the results as JSON to FILE as well\n"
    "  --no-sandbox   run PROGRAM as yourself, with the time and output limits only\n"
    "  -h, --help     print this help\n"
    "  --version      print the version\n"
    "Exit status: 0 every case correct, 1 some case not, 2 trouble.\n";

}  // namespace judge
