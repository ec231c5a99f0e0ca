#include "case_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files.hpp"
#include "report.hpp"
#include "outside.hpp"
#include "results_folder.hpp"
#include "sandbox_layout.hpp"
#include "system.hpp"

namespace judge {

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kErrorsKept = 64 * 1024;
constexpr std::int64_t kScratchFileBytes = 4096;  // a scratch folder holds a file per 4 KiB of its size
constexpr std::size_t kErrorsShown = 4096;
constexpr char kField = '\0';

std::string run_file(const Judging& judging, const char* name) { return judging.jail + "/run/" + name; }

runner::RunOptions run_options(const Judging& judging) {
    const Options& o = *judging.options;
    runner::RunOptions run;
    run.output = run_file(judging, "output");
    run.errors = run_file(judging, "errors");
    run.cpu_limit_ms = o.cpu_ms;
    run.wall_limit_ms = wall_ms(o);
    run.memory_bytes = o.memory_mib * kMiB;
    run.output_limit = o.output_mib * kMiB;
    run.errors_limit = kErrorsKept;
    run.processes = o.processes;
    run.open_files = o.files;
    if (o.first_uid > 0) run.first_uid = static_cast<unsigned>(o.first_uid);
    run.users = judging.users;
    run.sandbox = o.sandbox;
    if (o.sandbox) {
        run.init = kInsideInit;
        run.program = kInsideProgram;
        run.scratch = {"/work", "/tmp", "/dev/shm"};
        run.scratch_bytes = o.output_mib * kMiB;
        run.scratch_files = run.scratch_bytes / kScratchFileBytes;
        run.command = judging.bubblewrap;
    } else {
        run.command = {judging.program};
    }
    return run;
}

bool write_file(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = runner::write_all(fd, text);
    return ::close(fd) == 0 && written;
}

std::string read_start(const std::string& path, std::size_t most) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text(most, '\0');
    const ssize_t got = ::read(fd, text.data(), most);
    ::close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The comparison, its whole report in the run's folder.
std::optional<adapter::Judgement> compare(const Judging& judging, const CaseFiles& files) {
    const std::string report = run_file(judging, "report");
    const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::nullopt;
    adapter::Judgement judgement = adapter::judge_with_report(
        fd_path(files.input).c_str(), run_file(judging, "output").c_str(), fd_path(files.solution).c_str(), fd);
    if (::close(fd) != 0) return std::nullopt;
    // A problem names the file it is about ("the input", "the answer")
    // and then its path, which here is only how the judge reached it; the
    // report, which ends in the problem, is written again without it.
    if (judgement.problem.empty()) return judgement;
    for (const std::string& path : {fd_path(files.input), fd_path(files.solution), run_file(judging, "output")}) {
        const std::size_t at = judgement.problem.find(" " + path);
        if (at != std::string::npos) judgement.problem.erase(at, path.size() + 1);
    }
    if (!write_file(report, std::string(checker::kNoScore) + judgement.problem + "\n")) return std::nullopt;
    return judgement;
}

// The run's files into RESULTS/CASE/, a folder made for the case if it is
// missing and never reached through a link.
std::string place_results(const Judging& judging, const Case& one) {
    if (::mkdirat(judging.results_fd, one.name.c_str(), 0755) != 0 && errno != EEXIST)
        return "cannot make the folder " + judging.results + "/" + one.shown + ": " + std::strerror(errno);
    const int to = ::openat(judging.results_fd, one.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0) return "cannot open the folder " + judging.results + "/" + one.shown + ": " + std::strerror(errno);
    const int from = ::open((judging.jail + "/run").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::string problem = from < 0 ? "cannot open the private folder" :
        runner::place_files(from, to, judging.results + "/" + one.shown,
                            std::vector<std::string>(std::begin(kCaseFiles), std::end(kCaseFiles)));
    if (from >= 0) ::close(from);
    ::close(to);
    return problem;
}

Outcome failed(const std::string& problem) {
    Outcome outcome;
    outcome.verdict = "Judge error";
    outcome.reason = runner::printable(problem);
    outcome.judge_error = true;
    return outcome;
}

// A case judged without a run: whatever an earlier judging left in its
// results folder goes, so that no file there tells of another run.
Outcome failed_before_the_run(const Judging& judging, const Case& one, const std::string& problem) {
    (void)clear_case_results(judging, one);
    return failed(problem);
}

Outcome run_and_compare(const Judging& judging, const Case& one) {
    const CaseFiles files = open_case_files(judging.cases_fd, one);
    if (!files.problem.empty()) return failed_before_the_run(judging, one, files.problem);
    if (!judging.options->sandbox) {
        // Without the sandbox the program gets the caller's environment
        // and the variables given, and runs in the cases folder.
        for (const auto& [name, value] : judging.options->variables) ::setenv(name.c_str(), value.c_str(), 1);
        if (::fchdir(judging.cases_fd) != 0) return failed_before_the_run(judging, one, "cannot enter the cases folder");
    }
    runner::RunOptions options = run_options(judging);
    options.input_fd = ::fcntl(files.input, F_DUPFD_CLOEXEC, 3);
    const runner::RunResult run = runner::run(options);
    if (options.interrupted) {
        Outcome outcome = failed("the judge was interrupted");
        outcome.interrupted = true;
        return outcome;
    }
    if (!write_file(run_file(judging, "meta"), runner::format_meta(run))) return failed("cannot write the meta file");
    std::optional<adapter::Judgement> judgement;
    if (ran_to_its_end(run)) {
        judgement = compare(judging, files);
        if (!judgement) return failed("cannot write the report");
    } else if (!write_file(run_file(judging, "report"), "")) {
        return failed("cannot write the report");
    }
    const ReasonLimits limits{judging.options->cpu_ms, wall_ms(*judging.options), judging.options->memory_mib,
                              judging.options->output_mib};
    Outcome outcome = decide(run, judgement, read_start(run_file(judging, "errors"), kErrorsShown), limits);
    if (outcome.interrupted) return outcome;
    const std::string problem = place_results(judging, one);
    if (!problem.empty()) return failed(problem);
    return outcome;
}

std::string to_record(const Outcome& o) {
    std::string record;
    for (const std::string& field :
         {o.verdict, std::to_string(o.score), std::to_string(o.cpu_ms), std::to_string(o.wall_ms),
          std::to_string(o.memory_kib), o.reason, std::string(o.judge_error ? "1" : "0"),
          std::string(o.interrupted ? "1" : "0"), std::string(o.run_failed ? "1" : "0"), std::string(o.ran ? "1" : "0"),
          std::string(o.whole_run.memory ? "1" : "0") + (o.whole_run.processes ? "1" : "0") +
              (o.whole_run.cpu ? "1" : "0")})
        record += field + kField;
    return record;
}

std::vector<std::string> fields(const std::string& record) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = record.find(kField, start)) != std::string::npos; start = end + 1)
        parts.push_back(record.substr(start, end - start));
    return parts;
}

std::int64_t number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

bool from_record(const std::string& record, Outcome& o) {
    const std::vector<std::string> parts = fields(record);
    if (parts.size() != 11 || parts[10].size() != 3) return false;
    o.verdict = parts[0];
    o.score = static_cast<int>(number(parts[1]));
    o.cpu_ms = number(parts[2]);
    o.wall_ms = number(parts[3]);
    o.memory_kib = number(parts[4]);
    o.reason = parts[5];
    o.judge_error = parts[6] == "1";
    o.interrupted = parts[7] == "1";
    o.run_failed = parts[8] == "1";
    o.ran = parts[9] == "1";
    o.whole_run = {parts[10][0] == '1', parts[10][1] == '1', parts[10][2] == '1'};
    return true;
}

}  // namespace

std::string clear_case_results(const Judging& judging, const Case& one) {
    for (const char* name : kCaseFiles) ::unlink(run_file(judging, name).c_str());
    return place_results(judging, one);
}

std::string in_worker(const std::function<std::string()>& work, int signals_fd, bool& interrupted) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr);
    const pid_t worker = ::fork();
    if (worker < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (worker == 0) {
        ::close(ends[0]);
        if (signals_fd >= 0) ::close(signals_fd);
        const std::string record = work();
        ::_exit(runner::write_all(ends[1], record) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string record;
    bool passed_on = false;
    for (;;) {
        pollfd watched[2] = {{ends[0], POLLIN, 0}, {signals_fd, POLLIN, 0}};
        if (::poll(watched, signals_fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (signals_fd >= 0 && watched[1].revents) {
            signalfd_siginfo info;
            while (::read(signals_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) interrupted = true;
            if (interrupted && !passed_on) {
                ::kill(worker, SIGTERM);
                passed_on = true;
            }
        }
        if (watched[0].revents) {
            char chunk[4096];
            const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            record.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return record;
}

Outcome judge_case(const Judging& judging, const Case& one, int signals_fd) {
    bool interrupted = false;
    const std::string record = in_worker([&] { return to_record(run_and_compare(judging, one)); }, signals_fd,
                                         interrupted);
    Outcome outcome;
    if (!from_record(record, outcome)) outcome = failed("the case's worker ended without a result");
    outcome.interrupted = outcome.interrupted || interrupted;
    return outcome;
}

}  // namespace judge
