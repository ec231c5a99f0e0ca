// ticket_judge: runs a program under test on every case of a folder, each
// run in a sandbox of its own, judges each output with answer_checker's own
// comparison (in this process: a case costs one sandboxed run), and prints
// a table of verdicts with a reason under each case that is not correct.
//
//   ticket_judge [OPTIONS] PROGRAM CASES_DIR
//
// CASES_DIR holds a folder per case, each with `input` (fed to PROGRAM on
// standard input through a pipe) and `solution` (the reference output),
// regular files, not links; a case folder is never reached through a link,
// and the cases folder is never written. Each case's `output`, `errors`
// (the first 64 KiB of standard error), `report` (the checker's report)
// and `meta` (what the run did, key:value lines) go to RESULTS/CASE/:
// RESULTS is the folder given with -d, or a new one, named on the first
// line of the output.
//
// Verdicts come from what happened, never from the program's exit status
// alone: "Memory limit" when the run's memory group saw an out-of-memory
// kill, "Time limit (CPU)" when the run's processes together used the CPU
// time allowed, "Time limit (wall clock)" when the wall clock ran out
// first, "Output limit", "Run error (N)" or "Run error (signal NAME)",
// else the comparison's "Correct solution" or "Wrogn output", or "Judge
// error" when the case could not be run or judged (exit status 2).
//
// Exit status, as diff's: 0 when every case is correct, 1 when any is not,
// 2 on trouble: a usage error, a case that could not be judged, SIGINT,
// SIGTERM or SIGHUP (the run in progress is ended first), or a setup that
// cannot work, found and reported on standard error before anything runs.
//
// Each case is judged in a worker process of its own (case_run.hpp), which
// runs the program through the runner (runner/main.cpp tells how a run is
// kept apart) and compares. In the sandbox this very program is the
// sandbox's first process: its copy is shown read-only as /sandbox/init,
// and the runner starts it as "init inside ...".
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "case_run.hpp"
#include "cases.hpp"
#include "inside.hpp"
#include "options.hpp"
#include "table.hpp"
#include "results_folder.hpp"
#include "run_users.hpp"
#include "sandbox_layout.hpp"
#include "system.hpp"
#include "meta.hpp"
#include "outside.hpp"

#ifndef TICKET_JUDGE_VERSION
#define TICKET_JUDGE_VERSION "unknown"
#endif

namespace {

constexpr int kAllCorrect = 0, kSomeNot = 1, kTrouble = 2;
constexpr const char* kName = "ticket_judge";

int trouble(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
    return kTrouble;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", kName, message.c_str(), kName);
    return kTrouble;
}

// The caller's name from /etc/passwd (read, not looked up through the C
// library's name services, which a static program cannot load), else its
// uid.
std::string user_name() {
    const std::string uid = std::to_string(::geteuid());
    std::FILE* file = std::fopen("/etc/passwd", "r");
    char line[1024];
    std::string name;
    while (file && name.empty() && std::fgets(line, sizeof line, file)) {
        const std::string entry = line;
        const std::size_t first = entry.find(':'), second = entry.find(':', first + 1);
        if (second != std::string::npos && entry.compare(second + 1, uid.size() + 1, uid + ":") == 0)
            name = entry.substr(0, first);
    }
    if (file) std::fclose(file);
    return name.empty() ? uid : name;
}

std::string absolute(const std::string& path) {
    const std::string real = judge::real_path(path);
    return real.empty() ? path : real;
}

// SIGINT, SIGTERM and SIGHUP, read from a descriptor between and during
// runs, so that none ends the judge before its run is ended.
int watch_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_DFL);  // a background shell job ignores SIGINT; the judge must see it
        sigaddset(&set, signal);
    }
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

bool signal_pending(int signals_fd) {
    signalfd_siginfo info;
    return ::read(signals_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

// On a terminal, which case of how many runs now; cleared before its row.
void progress(std::size_t number, std::size_t count, const std::string& shown) {
    if (::isatty(2)) std::fprintf(stderr, "\r[%zu/%zu] %s", number, count, shown.c_str());
}

void clear_progress() {
    if (::isatty(2)) std::fputs("\r\033[K", stderr);
}

// Everything that can be found wrong before running, found now.
struct Setup {
    judge::CasesFolder cases;
    judge::ResultsFolder results;
    std::string root, bubblewrap, problem;
};

// The results folder, as it will be: the one given, or one to be made in
// the temporary folder.
std::string results_to_be(const judge::Options& options) {
    return options.results.empty() ? judge::temporary_folder() + "/ticket_judge.new" : options.results;
}

// Neither the results nor the judge's private folder may be made in the
// cases folder.
std::string check_apart_from_cases(const judge::Options& options) {
    std::string problem = judge::check_results_apart(judge::temporary_folder() + "/judge.new", options.cases,
                                                     "the temporary folder " + judge::temporary_folder() + " (TMPDIR)");
    if (problem.empty())
        problem = judge::check_results_apart(results_to_be(options), options.cases,
                                             "the results folder " + results_to_be(options));
    return problem;
}

Setup check_setup(const judge::Options& options) {
    Setup setup;
    setup.problem = judge::check_program(options.program, options.sandbox);
    if (!setup.problem.empty()) return setup;
    setup.cases = judge::open_cases(options.cases);
    if (!setup.cases.problem.empty()) {
        setup.problem = setup.cases.problem;
        return setup;
    }
    setup.root = judge::resolve_root(options.root, setup.problem);
    if (!setup.problem.empty()) return setup;
    if (options.sandbox) {
        setup.bubblewrap = judge::find_on_path("bwrap");
        if (setup.bubblewrap.empty())
            setup.problem = "bubblewrap (bwrap) is not installed; install it, or pass --no-sandbox for a trusted program";
        else
            setup.problem = judge::check_cases_hidden(options.cases, setup.root);
        // Results shown to a later run would tell it the earlier cases'
        // answers (the reports quote the solutions).
        if (setup.problem.empty())
            setup.problem = judge::check_results_hidden(results_to_be(options), setup.root);
        if (!setup.problem.empty()) return setup;
    }
    setup.problem = check_apart_from_cases(options);
    if (!setup.problem.empty()) return setup;
    setup.results = judge::open_results(options.results);
    setup.problem = setup.results.problem;
    if (setup.problem.empty())
        setup.problem = judge::check_no_case_is_the_cases(setup.results.fd, setup.cases);
    return setup;
}

judge::Row not_judged(const judge::Case& one) {
    judge::Outcome outcome;
    outcome.verdict = "Not judged";
    outcome.reason = "not run: an earlier case was not correct (-x)";
    return {one.shown, outcome};
}

// Standard output, every write checked: a table that cannot be delivered
// must not end in a judging that looks successful.
class Output {
public:
    bool print(const std::string& text) {
        ok_ = ok_ && std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

// The table's first lines wait for the first case that ran: its run tells
// what the machine's groups hold, for the limits line. Rows before it wait
// with them.
class Table {
public:
    Table(const judge::Options& options, std::string results) : options_(options), results_(std::move(results)) {}

    bool started() const { return started_; }

    bool add(const judge::Row& row, bool ran, const runner::WholeRunLimits& whole_run) {
        if (started_) return output_.print(judge::row_lines(row));
        waiting_.push_back(row);
        return !ran || start(whole_run);
    }

    // The first lines now, with the limits a probe finds, if no case ran.
    bool finish() { return started_ || start(probe()); }

    Output& output() { return output_; }

private:
    bool start(const runner::WholeRunLimits& whole_run) {
        started_ = true;
        bool ok = output_.print("results: " + runner::printable(results_) + "\n") &&
                  output_.print(judge::limits_line(options_, whole_run, user_name(), ::geteuid() == 0)) &&
                  output_.print(judge::header_line());
        for (const judge::Row& row : waiting_) ok = ok && output_.print(judge::row_lines(row));
        waiting_.clear();
        return ok;
    }

    runner::WholeRunLimits probe() const {
        if (!options_.sandbox) return {};
        const std::string held = runner::whole_run_limits();
        return {held.find("memory") != std::string::npos, held.find("processes") != std::string::npos,
                held.find("CPU") != std::string::npos};
    }

    const judge::Options& options_;
    std::string results_;
    Output output_;
    std::vector<judge::Row> waiting_;
    bool started_ = false;
};

// A results folder made for this judging goes again when the judging stops
// before its first line named it.
struct UnnamedResultsGone {
    const judge::Options& options;
    const Setup& setup;
    const Table& table;
    ~UnnamedResultsGone() {
        if (options.results.empty() && !table.started()) judge::remove_results(setup.results, setup.cases);
    }
};

struct JailGone {
    const judge::Jail& jail;
    ~JailGone() { judge::remove_jail(jail); }
};

int judge_all(const judge::Options& options) {
    ::signal(SIGPIPE, SIG_IGN);  // a closed standard output is a failed write, found and said
    Setup setup = check_setup(options);
    if (!setup.problem.empty()) return trouble(setup.problem);
    Table table(options, setup.results.path);
    const UnnamedResultsGone unnamed_results_gone{options, setup, table};
    const int signals = watch_signals();
    if (signals < 0) return trouble("cannot watch for signals");
    const judge::Jail jail = judge::make_jail(options.program);
    const JailGone jail_gone{jail};
    if (!jail.problem.empty()) return trouble(jail.problem);

    judge::Judging judging;
    judging.options = &options;
    judging.program = absolute(options.program);
    judging.jail = jail.path;
    judging.cases_fd = setup.cases.fd;
    judging.results_fd = setup.results.fd;
    judging.results = runner::printable(setup.results.path);
    if (options.sandbox)
        judging.bubblewrap = judge::bubblewrap_command({setup.bubblewrap, setup.root, jail.path, options.variables});

    // As root every run of the judging has the same two users of its own,
    // taken once: no other run on the machine has them meanwhile. Its
    // keeper must reach the copies in the private folder.
    std::optional<runner::RunUsers> users;
    if (options.sandbox && ::geteuid() == 0) {
        std::string problem = judge::check_reachable(jail.path);
        if (!problem.empty()) return trouble(problem);
        users = runner::take_run_users(
            options.first_uid > 0 ? static_cast<uid_t>(options.first_uid) : runner::kDefaultFirstUid, problem);
        if (!users) return trouble(problem);
        judging.users = &*users;
    }

    std::vector<judge::Row> rows;
    bool judge_error = false, stopped = false;
    const std::vector<judge::Case>& cases = setup.cases.cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (signal_pending(signals)) return kTrouble;
        if (stopped) {
            // What an earlier judging left for this case is no result of this one.
            (void)judge::clear_case_results(judging, cases[i]);
            rows.push_back(not_judged(cases[i]));
            if (!table.add(rows.back(), false, {})) return trouble("cannot write standard output");
            continue;
        }
        progress(i + 1, cases.size(), cases[i].shown);
        const judge::Outcome outcome = judge::judge_case(judging, cases[i], signals);
        clear_progress();
        if (outcome.interrupted || signal_pending(signals)) return kTrouble;
        // The first run shows that the sandbox works: a runner that could
        // not run it at all means no case can be judged.
        if (i == 0 && outcome.run_failed && options.sandbox)
            return trouble("the sandbox cannot start (are user namespaces allowed?): " + outcome.reason);
        rows.push_back({cases[i].shown, outcome});
        if (!table.add(rows.back(), outcome.ran, outcome.whole_run)) return trouble("cannot write standard output");
        if (outcome.judge_error) {
            judge_error = true;
            std::fprintf(stderr, "%s: case %s: %s\n", kName, cases[i].shown.c_str(), outcome.reason.c_str());
        }
        stopped = options.stop_at_first && outcome.score != judge::kFullScore;
    }
    if (!table.finish() || !table.output().print(judge::total_line(rows))) return trouble("cannot write standard output");
    if (signal_pending(signals)) return kTrouble;
    bool all_correct = true;
    for (const judge::Row& row : rows) all_correct = all_correct && row.outcome.score == judge::kFullScore;
    const int status = judge_error ? kTrouble : all_correct ? kAllCorrect : kSomeNot;
    // Written beside its name and renamed over it: a link planted there is
    // replaced, never written through.
    if (!options.json.empty() &&
        !judge::write_replacing(options.json, judge::json_text(runner::printable(setup.results.path), rows, status)))
        return trouble("cannot write " + options.json);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The sandbox's first process ends without the C library's exit steps
    // (a sanitizer's leak check among them, which would need ptrace).
    if (argc >= 3 && std::strcmp(argv[1], "inside") == 0 && std::strcmp(argv[2], "--report-fd") == 0)
        ::_exit(runner::inside_command(argc, argv));
    // Nothing the caller held open reaches a run.
    runner::close_from(3);
    const judge::Parsed parsed = judge::parse_arguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.request) {
    case judge::Request::kHelp: std::fputs(judge::kUsage, stdout); return 0;
    case judge::Request::kVersion: std::printf("%s %s\n", kName, TICKET_JUDGE_VERSION); return 0;
    case judge::Request::kUsageError: return usage_error(parsed.problem);
    case judge::Request::kJudge: break;
    }
    return judge_all(parsed.options);
}
