#include "outside.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "control_groups.hpp"
#include "inside.hpp"
#include "seccomp_filter.hpp"
#include "system.hpp"

namespace runner {

namespace {

constexpr uid_t kNobody = 65534;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kInfoCap = 4096;
constexpr std::size_t kReportCap = 256;
constexpr std::int64_t kGroupPollUs = 20'000;     // how often the group's CPU time is read
constexpr std::int64_t kGraceUs = 500'000;        // from asking the sandbox to end to killing it
constexpr const char* kGroupPrefix = "judge-run-";

// The descriptors of bubblewrap's child, the sandbox's first process, as
// the runner lays them out.
constexpr int kInfoFd = 3, kSeccompFd = 4, kReportFd = 5, kStopFd = 6;

enum class Stop { kNone, kWallClock, kCpuTime, kOutput, kInterrupted, kInternal };

// A pipe whose ends are above every descriptor the child lays out, so that
// placing one end never overwrites another; both close on exec.
struct Pipe {
    int read = -1, write = -1;
};

int lifted(int fd) {
    if (fd < 0) return fd;
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

bool make_pipe(Pipe& pipe) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    pipe.read = lifted(ends[0]);
    pipe.write = lifted(ends[1]);
    return pipe.read >= 0 && pipe.write >= 0;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::vector<Hierarchy> machine_hierarchies() {
    const std::string mounts = read_small_file("/proc/self/mounts");
    const std::string self = read_small_file("/proc/self/cgroup");
    const std::optional<std::string> unified = unified_group(mounts, self);
    const std::string delegated = unified ? read_small_file(*unified + "/cgroup.subtree_control") : "";
    return find_hierarchies(mounts, self, delegated);
}

std::string group_name() { return kGroupPrefix + std::to_string(::getpid()); }

// A number after "key": in bubblewrap's info, or 0.
long long json_number(const std::string& text, const char* key) {
    const std::string quoted = std::string("\"") + key + "\":";
    const std::size_t at = text.find(quoted);
    if (at == std::string::npos) return 0;
    std::size_t i = at + quoted.size();
    while (i < text.size() && text[i] == ' ') ++i;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < (1LL << 60))
        value = value * 10 + (text[i++] - '0');
    return value;
}

// The running processes whose parent is this one (the orphans of the
// program come here, as this process is their subreaper).
std::vector<pid_t> own_children() {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    const std::string self = std::to_string(::getpid());
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string stat = read_small_file(std::string("/proc/") + entry->d_name + "/stat");
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const std::size_t end = stat.rfind(')');
        if (end == std::string::npos || end + 4 >= stat.size()) continue;
        const std::size_t ppid = stat.find(' ', end + 3);
        if (ppid == std::string::npos) continue;
        if (stat.compare(ppid + 1, self.size() + 1, self + " ") == 0)
            children.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    ::closedir(proc);
    return children;
}

// What a stop by the runner means for the verdict.
struct StopOutcome {
    Status status;
    const char* message;
};

StopOutcome outcome_of(Stop why, const char* failure) {
    switch (why) {
    case Stop::kWallClock: return {Status::kTimeLimit, "wall clock limit"};
    case Stop::kCpuTime: return {Status::kTimeLimit, "CPU time limit of the whole run"};
    case Stop::kOutput: return {Status::kOutputLimit, "output limit"};
    case Stop::kInterrupted: return {Status::kInternalError, "the judge was interrupted"};
    case Stop::kInternal: return {Status::kInternalError, failure};
    case Stop::kNone: break;
    }
    return {Status::kFinished, ""};
}

class Run {
public:
    explicit Run(RunOptions& options) : options_(options) {}
    RunResult go();

private:
    bool open_files();
    bool prepare_sandbox();
    [[noreturn]] void child();
    void loop();
    void watch_limits(std::int64_t now);
    void on_signals();
    void reap(bool block);
    void read_output();
    void read_errors();
    void read_into(int& fd, std::string& text, std::size_t cap);
    void feed_input();
    void stop(Stop why);
    void fail(const char* what);
    void kill_sandbox();
    void end_descendants();
    void drain();
    RunResult result();
    RunResult internal_error(const std::string& message);

    RunOptions& options_;
    RunGroups groups_;
    int input_ = -1, output_ = -1, errors_ = -1, signals_ = -1;
    Pipe in_, out_, err_, info_, report_, stop_, seccomp_, exec_;
    std::string buffer_;
    std::size_t pending_ = 0, buffered_ = 0;
    std::int64_t output_bytes_ = 0, errors_bytes_ = 0;
    const char* failure_ = "the runner failed";  // what a Stop::kInternal means
    std::string info_text_, report_text_;
    pid_t child_ = -1;
    int child_status_ = 0;
    bool child_done_ = false;
    Stop stop_reason_ = Stop::kNone;
    std::int64_t started_ = 0, stopped_at_ = 0, deadline_ = 0, next_group_poll_ = 0;
    bool hard_killed_ = false;
    int start_error_ = 0;
};

RunResult Run::internal_error(const std::string& message) {
    RunResult result;
    result.status = Status::kInternalError;
    result.message = message;
    return result;
}

bool Run::open_files() {
    // The case's input must be a regular file, not a link: the runner may
    // be root, and a link could point anywhere.
    input_ = ::open(options_.input.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat info{};
    if (input_ < 0 || ::fstat(input_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    output_ = lifted(::open(options_.output.c_str(), flags, 0644));
    errors_ = lifted(::open(options_.errors.c_str(), flags, 0644));
    input_ = lifted(input_);
    return output_ >= 0 && errors_ >= 0 && input_ >= 0;
}

bool Run::prepare_sandbox() {
    if (!make_pipe(info_) || !make_pipe(report_) || !make_pipe(stop_) || !make_pipe(seccomp_)) return false;
    const std::string problem = write_seccomp_filter(seccomp_.write);
    close_fd(seccomp_.write);
    if (!problem.empty()) return false;
    groups_.create(machine_hierarchies(), group_name(), options_.memory_bytes,
                   options_.processes + 2); // and bubblewrap's two processes
    return true;
}

void Run::child() {
    // Standard input, output and error, then in the sandbox bubblewrap's
    // info and filter and the first process's report and stop descriptors.
    bool ok = ::dup2(in_.read, 0) == 0 && ::dup2(out_.write, 1) == 1 && ::dup2(err_.write, 2) == 2;
    if (ok && options_.sandbox)
        ok = ::dup2(info_.write, kInfoFd) == kInfoFd && ::dup2(seccomp_.read, kSeccompFd) == kSeccompFd &&
             ::dup2(report_.write, kReportFd) == kReportFd && ::dup2(stop_.read, kStopFd) == kStopFd;
    if (!ok) {
        const int error = errno;
        (void)write_all(exec_.write, reinterpret_cast<const char*>(&error), sizeof error);
        ::_exit(127);
    }
    const ProgramLimits limits{options_.time_seconds, options_.memory_bytes, options_.output_limit};
    if (!options_.sandbox) start_program(options_.command[0].c_str(), limits, exec_.write);

    int error = 0;
    if (!groups_.join()) error = errno ? errno : EPERM;
    // Root gives up its user before bubblewrap starts: the sandbox is then
    // an unprivileged user's, mapped to nobody inside.
    if (error == 0 && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
         ::setresuid(kNobody, kNobody, kNobody) != 0))
        error = errno;
    if (error == 0) {
        reset_signals();
        std::vector<std::string> words = options_.command;
        const std::string seconds = std::to_string(options_.time_seconds);
        if (!options_.scratch.empty()) words.insert(words.end(), {"--cap-add", "CAP_SYS_ADMIN"});
        for (const std::string& word :
             {std::string("--as-pid-1"), std::string("--info-fd"), std::to_string(kInfoFd), std::string("--seccomp"),
              std::to_string(kSeccompFd), std::string("--"), options_.init, std::string("inside"),
              std::string("--report-fd"), std::to_string(kReportFd), std::string("--stop-fd"),
              std::to_string(kStopFd), std::string("--time"), seconds, std::string("--memory"),
              std::to_string(options_.memory_bytes), std::string("--file-limit"),
              std::to_string(options_.output_limit), std::string("--processes"),
              std::to_string(options_.processes), std::string("--scratch-bytes"),
              std::to_string(options_.scratch_bytes), std::string("--scratch-files"),
              std::to_string(options_.scratch_files)})
            words.push_back(word);
        for (const std::string& folder : options_.scratch) words.insert(words.end(), {"--scratch", folder});
        words.insert(words.end(), {"--", options_.program});
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        char path[] = "PATH=/usr/bin:/bin";
        char* const environment[] = {path, nullptr};
        ::execve(argv[0], argv.data(), environment);
        error = errno;
    }
    (void)write_all(exec_.write, reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(127);
}

void Run::fail(const char* what) {
    if (stop_reason_ == Stop::kNone) failure_ = what;
    stop(Stop::kInternal);
}

void Run::stop(Stop why) {
    if (stop_reason_ != Stop::kNone) return;
    stop_reason_ = why;
    stopped_at_ = monotonic_us();
    if (options_.sandbox) {
        close_fd(stop_.write); // the first process ends every process and reports
    } else {
        end_descendants();
    }
}

// The sandbox did not end when asked: its first process is killed by its
// host process id, checked against the namespace bubblewrap reported, so a
// process that has since taken the number is left alone; the kernel then
// ends every process of the namespace.
void Run::kill_sandbox() {
    if (hard_killed_) {
        ::kill(child_, SIGKILL); // bubblewrap itself, a grace later still
        return;
    }
    hard_killed_ = true;
    stopped_at_ = monotonic_us();
    const long long pid = json_number(info_text_, "child-pid");
    const long long namespace_id = json_number(info_text_, "pid-namespace");
    if (pid > 0 && namespace_id > 0) {
        char link[64] = {};
        const std::string path = "/proc/" + std::to_string(pid) + "/ns/pid";
        const ssize_t got = ::readlink(path.c_str(), link, sizeof link - 1);
        if (got > 0 && std::string(link) == "pid:[" + std::to_string(namespace_id) + "]" &&
            ::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            return; // bubblewrap reaps it and ends
    }
    ::kill(child_, SIGKILL);
}

// Without a sandbox: every descendant, however it detached, is this
// process's child once its parent has died; kill and reap until none is
// left.
void Run::end_descendants() {
    if (child_ > 0 && !child_done_) ::kill(child_, SIGKILL);
    kill_and_reap_all(
        [] {
            for (const pid_t pid : own_children()) ::kill(pid, SIGKILL);
        },
        child_, child_status_, child_done_);
}

void Run::reap(bool block) {
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, block ? 0 : WNOHANG)) > 0) {
        if (pid == child_) {
            child_status_ = status;
            child_done_ = true;
            return;
        }
    }
}

void Run::on_signals() {
    signalfd_siginfo info;
    while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGCHLD) continue;
        options_.interrupted = true;
        stop(Stop::kInterrupted);
    }
    reap(false);
}

// One read of a pipe the runner keeps: its length, or 0 when nothing came
// (it would block, or was interrupted); at the pipe's end or an error, the
// pipe is closed.
ssize_t read_pipe(int& fd, char* chunk, std::size_t size) {
    const ssize_t got = ::read(fd, chunk, size);
    if (got > 0) return got;
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) close_fd(fd);
    return 0;
}

void Run::read_output() {
    char chunk[kChunk];
    const ssize_t got = read_pipe(out_.read, chunk, sizeof chunk);
    const std::int64_t room = options_.output_limit - output_bytes_;
    const std::int64_t kept = std::min<std::int64_t>(got, room);
    if (kept > 0 && !write_all(output_, chunk, static_cast<std::size_t>(kept))) fail("cannot write the output file");
    if (kept > 0) output_bytes_ += kept;
    if (got > room) stop(Stop::kOutput);
}

void Run::read_errors() {
    char chunk[kChunk];
    const ssize_t got = read_pipe(err_.read, chunk, sizeof chunk);
    // Beyond the cap, standard error is read and dropped, so that the
    // program is never held up by it.
    const std::int64_t kept = std::min<std::int64_t>(got, options_.errors_limit - errors_bytes_);
    if (kept > 0 && !write_all(errors_, chunk, static_cast<std::size_t>(kept))) fail("cannot write the errors file");
    if (kept > 0) errors_bytes_ += kept;
}

void Run::read_into(int& fd, std::string& text, std::size_t cap) {
    char chunk[1024];
    const ssize_t got = read_pipe(fd, chunk, sizeof chunk);
    text.append(chunk, std::min(static_cast<std::size_t>(got), cap - std::min(cap, text.size())));
}

void Run::feed_input() {
    if (pending_ == buffered_) {
        const ssize_t got = ::read(input_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) return;
        // A read error is no end of the input: judged on part of it, the
        // program could pass or fail for nothing it did.
        if (got < 0) fail("cannot read the input file");
        if (got <= 0) {
            close_fd(in_.write);
            return;
        }
        pending_ = 0;
        buffered_ = static_cast<std::size_t>(got);
    }
    const ssize_t written = ::write(in_.write, buffer_.data() + pending_, buffered_ - pending_);
    if (written > 0) {
        pending_ += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        close_fd(in_.write); // the program closed its input (EPIPE): fine
    }
}

void Run::watch_limits(std::int64_t now) {
    if (stop_reason_ != Stop::kNone) {
        if (options_.sandbox && now - stopped_at_ >= kGraceUs) kill_sandbox();
        return;
    }
    if (now >= deadline_) {
        stop(Stop::kWallClock);
        return;
    }
    if (now >= next_group_poll_ && groups_.has(Controller::kCpu)) {
        next_group_poll_ = now + kGroupPollUs;
        const std::optional<std::int64_t> used = groups_.cpu_us();
        if (used && *used >= options_.time_seconds * 1'000'000) stop(Stop::kCpuTime);
    }
}

void Run::loop() {
    while (!child_done_) {
        const std::int64_t now = monotonic_us();
        watch_limits(now);
        if (child_done_) break;
        std::int64_t wait_us = stop_reason_ == Stop::kNone ? deadline_ - now : stopped_at_ + kGraceUs - now;
        if (stop_reason_ == Stop::kNone && groups_.has(Controller::kCpu))
            wait_us = std::min(wait_us, next_group_poll_ - now);
        const int timeout_ms = static_cast<int>(std::clamp<std::int64_t>((wait_us + 999) / 1000, 0, 1000));

        pollfd watched[6];
        int count = 0;
        auto watch = [&](int fd, short events) {
            if (fd >= 0) watched[count++] = {fd, events, 0};
        };
        watch(signals_, POLLIN);
        watch(out_.read, POLLIN);
        watch(err_.read, POLLIN);
        watch(info_.read, POLLIN);
        watch(report_.read, POLLIN);
        if (stop_reason_ == Stop::kNone) watch(in_.write, POLLOUT);
        if (::poll(watched, static_cast<nfds_t>(count), timeout_ms) < 0 && errno != EINTR) {
            stop(Stop::kInternal);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (watched[i].revents == 0) continue;
            const int fd = watched[i].fd;
            if (fd == signals_) on_signals();
            else if (fd == out_.read) read_output();
            else if (fd == err_.read) read_errors();
            else if (fd == info_.read) read_into(info_.read, info_text_, kInfoCap);
            else if (fd == report_.read) read_into(report_.read, report_text_, kReportCap);
            else if (fd == in_.write) feed_input();
        }
    }
}

// What the run wrote before it ended is in the pipes: read it without
// waiting for their ends, which a process could have passed on (through a
// socket, say) to keep them open after the run.
void Run::drain() {
    for (int round = 0; round < 1 << 16; ++round) {
        const bool more = out_.read >= 0 || err_.read >= 0 || report_.read >= 0 || info_.read >= 0;
        if (!more) break;
        pollfd watched[4] = {{out_.read, POLLIN, 0}, {err_.read, POLLIN, 0}, {report_.read, POLLIN, 0},
                             {info_.read, POLLIN, 0}};
        if (::poll(watched, 4, 0) <= 0) break;
        if (watched[0].revents) read_output();
        if (watched[1].revents) read_errors();
        if (watched[2].revents) read_into(report_.read, report_text_, kReportCap);
        if (watched[3].revents) read_into(info_.read, info_text_, kInfoCap);
    }
    for (int* fd : {&out_.read, &err_.read, &report_.read, &info_.read, &in_.write, &stop_.write}) close_fd(*fd);
}

RunResult Run::result() {
    RunResult result;
    result.wall_us = monotonic_us() - started_;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    result.cpu_us = cpu_us(usage);
    result.max_rss_kib = usage.ru_maxrss;

    InsideReport report;
    bool reported = true;
    int status = child_status_;
    if (options_.sandbox) {
        reported = parse_report(report_text_, report);
        if (reported) {
            // The program's processes alone, without bubblewrap's.
            result.cpu_us = report.cpu_us;
            result.max_rss_kib = report.max_rss_kib;
        }
    } else if (start_error_ != 0) {
        report.ending = "nostart";
        report.value = start_error_;
    } else {
        report.ending = WIFSIGNALED(status) ? "signal" : "exit";
        report.value = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    // The first process reaped every process of the run: its total is the
    // program's alone. Without its report, the group's (which holds
    // bubblewrap's too) is the best measure left.
    if (!reported)
        if (const std::optional<std::int64_t> used = groups_.cpu_us()) result.cpu_us = *used;
    result.group_memory_kib = groups_.peak_memory_kib();
    result.oom_killed = groups_.oom_killed();

    if (reported && report.ending == "signal") result.exit_signal = report.value;
    if (reported && report.ending == "exit") result.exit_code = report.value;
    result.killed = stop_reason_ != Stop::kNone;
    const std::int64_t limit_us = options_.time_seconds * 1'000'000;
    if (stop_reason_ != Stop::kNone) {
        const StopOutcome outcome = outcome_of(stop_reason_, failure_);
        result.status = outcome.status;
        result.message = outcome.message;
        return result;
    }
    if (!reported) {
        result.status = Status::kInternalError;
        std::string errors = read_small_file(options_.errors).substr(0, 300);
        if (!errors.empty() && errors.back() == '\n') errors.pop_back();
        result.message = start_error_ != 0 ? std::string("cannot start the sandbox: ") + std::strerror(start_error_)
                                           : "the sandbox ended without a report: " + errors;
        return result;
    }
    if (result.cpu_us >= limit_us || (result.exit_signal && *result.exit_signal == SIGXCPU)) {
        result.status = Status::kTimeLimit;
        result.message = "CPU time limit";
    } else if (report.ending == "nostart") {
        result.status = Status::kRunError;
        result.exit_code = 127;
        result.message = std::string("cannot start the program: ") + std::strerror(report.value);
    } else if (result.exit_signal) {
        result.status = Status::kSignal;
        result.message = result.oom_killed ? "memory limit of the whole run" : "killed by a signal";
    } else if (result.exit_code && *result.exit_code != 0) {
        result.status = Status::kRunError;
        result.message = "non-zero exit status";
    }
    return result;
}

RunResult Run::go() {
    if (!open_files()) return internal_error("cannot open " + options_.input + " as a regular file, or the output files");
    buffer_.resize(kChunk);
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_DFL); // a background shell job ignores SIGINT; this one must see it
        sigaddset(&watched, signal);
    }
    ::sigprocmask(SIG_BLOCK, &watched, nullptr);
    signals_ = lifted(::signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK));
    if (signals_ < 0 || !make_pipe(in_) || !make_pipe(out_) || !make_pipe(err_) || !make_pipe(exec_))
        return internal_error("cannot make the run's pipes");
    if (options_.sandbox && !prepare_sandbox()) return internal_error("cannot prepare the sandbox's filter");
    if (!options_.sandbox && ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return internal_error("cannot become the run's subreaper");

    started_ = monotonic_us();
    deadline_ = started_ + options_.time_seconds * 1'000'000;
    child_ = ::fork();
    if (child_ < 0) return internal_error("cannot fork");
    if (child_ == 0) child();
    for (int* fd : {&in_.read, &out_.write, &err_.write, &exec_.write, &info_.write, &seccomp_.read,
                    &report_.write, &stop_.read})
        close_fd(*fd);
    start_error_ = read_exec_error(exec_.read);
    exec_.read = -1;
    for (int fd : {in_.write, out_.read, err_.read, info_.read, report_.read})
        if (fd >= 0) set_nonblocking(fd);
    if (start_error_ != 0) {
        reap(true);
    } else {
        loop();
    }
    if (!options_.sandbox) end_descendants();
    drain();
    RunResult outcome = result();
    groups_.remove();
    if (!groups_.problems().empty() && outcome.status == Status::kInternalError)
        outcome.message += " (" + groups_.problems() + ")";
    if (::close(output_) != 0 || ::close(errors_) != 0) return internal_error("cannot write the output files");
    return outcome;
}

} // namespace

RunResult run(RunOptions& options) {
    Run one(options);
    return one.go();
}

std::string whole_run_limits() {
    RunGroups probe;
    probe.create(machine_hierarchies(), group_name() + "-probe", 1 << 30, 64);
    std::vector<std::string> held;
    if (probe.has(Controller::kMemory)) held.push_back("memory");
    if (probe.has(Controller::kPids)) held.push_back("processes");
    if (probe.has(Controller::kCpu)) held.push_back("CPU time");
    probe.remove();
    std::string words;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (i > 0) words += i + 1 == held.size() ? " and " : ", ";
        words += held[i];
    }
    return words;
}

} // namespace runner
