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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control_groups.hpp"
#include "files.hpp"
#include "inside.hpp"
#include "run_users.hpp"
#include "seccomp_filter.hpp"
#include "system.hpp"

namespace runner {

namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kLegacyOomAdjust = "/proc/self/oom_adj";
constexpr const char* kOomAdjust = "/proc/self/oom_score_adj";
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kInfoCap = 4096;
constexpr std::size_t kReportCap = 256;
constexpr std::int64_t kGroupPollUs = 20'000;     // how often the group's CPU time is read
constexpr std::int64_t kGraceUs = 500'000;        // from asking the sandbox to end to killing it
constexpr std::int64_t kCpuSignalSlackUs = 100'000; // the least the kernel's own SIGXCPU may come early
// Standard error's pipe holds this much beyond what the runner keeps: a
// program's debugging output up to it does not hold the program up, and
// its pages are charged to the run's own memory, not to the judge's time.
constexpr int kErrorsPipeBytes = 1 << 20;
constexpr const char* kGroupPrefix = "judge-run-";

// The descriptors of bubblewrap's child, the sandbox's first process, as
// the runner lays them out.
constexpr int kInfoFd = 3, kSeccompFd = 4, kReportFd = 5, kStopFd = 6, kUsersMappedFd = 7;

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
    case Stop::kCpuTime: return {Status::kTimeLimit, "CPU time limit"};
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
    int enter_sandbox_user();
    std::vector<std::string> bubblewrap_words() const;
    bool await_sandbox_info();
    void read_output_and_errors_left();
    void loop();
    void watch_limits(std::int64_t now);
    void on_signals();
    void reap(bool block);
    void read_output();
    void read_errors();
    bool errors_wanted() const;
    void read_into(int& fd, std::string& text, std::size_t cap);
    void feed_input();
    void stop(Stop why);
    void fail(const char* what);
    void kill_sandbox();
    void end_descendants();
    void drain();
    RunResult result();
    void measure(RunResult& result, const InsideReport& report, bool reported) const;
    bool program_ending(InsideReport& report) const;
    RunResult internal_error(const std::string& message);
    std::int64_t process_cpu_seconds() const;
    std::int64_t sandbox_own_cpu_us() const;
    std::int64_t process_memory_bytes() const;

    RunOptions& options_;
    RunGroups groups_;
    std::optional<RunUsers> users_;  // as root, the run's own users
    std::string problem_;            // why the sandbox could not be prepared
    int input_ = -1, output_ = -1, errors_ = -1, signals_ = -1;
    Pipe in_, out_, err_, info_, report_, stop_, seccomp_, exec_, mapped_;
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

// The CPU time that bubblewrap and the first process have used so far,
// from the scheduler's nanosecond totals: while the run goes on, the
// group's total less these is the program's.
std::int64_t Run::sandbox_own_cpu_us() const {
    if (!options_.sandbox) return 0;
    std::int64_t ns = 0;
    for (const long long pid : {static_cast<long long>(child_), json_number(info_text_, "child-pid")}) {
        if (pid <= 0) continue;
        ns += std::atoll(read_small_file("/proc/" + std::to_string(pid) + "/schedstat").c_str());
    }
    return ns / 1000;
}

// Each process's own CPU limit, in the whole seconds the kernel counts:
// the whole run's limit rounded up, so that it never comes first.
std::int64_t Run::process_cpu_seconds() const { return (options_.cpu_limit_ms + 999) / 1000; }

// Where the run's memory group keeps the memory limit, no process gets an
// address-space limit as well: it would make a large reservation fail
// inside the program (a crash, not a verdict) and break runtimes that
// reserve address space they never touch.
std::int64_t Run::process_memory_bytes() const {
    return groups_.has(Controller::kMemory) ? 0 : options_.memory_bytes;
}

bool Run::open_files() {
    // The case's input must be a regular file, not a link, in a folder that
    // is not a link either: the runner may be root, and a link could point
    // anywhere.
    input_ = options_.input_fd >= 0 ? options_.input_fd : open_in_folder(options_.input, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    options_.input_fd = -1;
    struct stat info{};
    if (input_ < 0 || ::fstat(input_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    output_ = lifted(::open(options_.output.c_str(), flags, 0644));
    errors_ = lifted(::open(options_.errors.c_str(), flags, 0644));
    input_ = lifted(input_);
    return output_ >= 0 && errors_ >= 0 && input_ >= 0;
}

bool Run::prepare_sandbox() {
    if (!make_pipe(info_) || !make_pipe(report_) || !make_pipe(stop_) || !make_pipe(seccomp_) || !make_pipe(mapped_)) {
        problem_ = "cannot make the sandbox's pipes";
        return false;
    }
    problem_ = write_seccomp_filter(seccomp_.write);
    close_fd(seccomp_.write);
    if (!problem_.empty()) return false;
    if (::geteuid() == 0) {
        // A judge that holds a slot for all its runs hands it over;
        // otherwise the run takes one of its own.
        users_ = options_.users ? std::optional<RunUsers>(*options_.users)
                                : take_run_users(options_.first_uid, problem_);
        if (!users_) return false;
    }
    // The whole run's limits, or none: a limit this machine holds but the
    // run could not be given would be promised and not kept.
    if (!groups_.create(machine_hierarchies(), unique_group_name(), options_.memory_bytes,
                        options_.processes + 2)) { // and bubblewrap's two processes
        problem_ = "cannot make the run's control groups: " + groups_.problems();
        return false;
    }
    return true;
}

// In the child, before bubblewrap: the run's groups joined and, as root,
// the run's keeper user taken, out of the out-of-memory killer's choice
// where root may say so (bubblewrap and the keeper inherit both; the
// runner writes the namespace's maps). As an ordinary user the sandbox is
// the caller's. Returns errno, 0 on success.
int Run::enter_sandbox_user() {
    if (!groups_.join()) return errno ? errno : EPERM;
    if (!users_) return 0;
    // The legacy file leaves the floor of oom_score_adj where it was, so the
    // program cannot lower its own below that of an ordinary process. A
    // root without CAP_SYS_RESOURCE (in some containers) cannot lower it at
    // all; the program's 1000 still makes it the killer's choice, and a
    // report lost to a kill of the keeper is still the memory verdict.
    if (!write_small_file(kLegacyOomAdjust, "-17")) (void)write_small_file(kOomAdjust, "-1000");
    const gid_t keeper = users_->keeper;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(keeper, keeper, keeper) != 0 ||
        ::setresuid(keeper, keeper, keeper) != 0)
        return errno ? errno : EPERM;
    return 0;
}

// bubblewrap's words: the caller's (namespaces, mounts, environment), the
// user namespace's layout, the first process's capabilities, and the first
// process with its options and the program.
std::vector<std::string> Run::bubblewrap_words() const {
    std::vector<std::string> words = options_.command;
    const auto add = [&](std::initializer_list<std::string> more) { words.insert(words.end(), more); };
    if (users_) {
        add({"--unshare-user", "--userns-block-fd", std::to_string(kUsersMappedFd), "--assert-userns-disabled"});
        for (const char* capability : {"CAP_SETUID", "CAP_SETGID", "CAP_KILL"}) add({"--cap-add", capability});
    } else {
        const std::string nobody = std::to_string(kNobody);
        add({"--unshare-user", "--disable-userns", "--uid", nobody, "--gid", nobody});
    }
    if (!options_.scratch.empty()) add({"--cap-add", "CAP_SYS_ADMIN"});
    add({"--as-pid-1", "--info-fd", std::to_string(kInfoFd), "--seccomp", std::to_string(kSeccompFd), "--",
         options_.init, "inside", "--report-fd", std::to_string(kReportFd), "--stop-fd", std::to_string(kStopFd),
         "--time", std::to_string(process_cpu_seconds()), "--memory", std::to_string(process_memory_bytes()),
         "--file-limit", std::to_string(options_.output_limit), "--files", std::to_string(options_.open_files),
         "--processes", std::to_string(options_.processes), "--scratch-bytes", std::to_string(options_.scratch_bytes),
         "--scratch-files", std::to_string(options_.scratch_files)});
    if (users_) add({"--program-user", std::to_string(kInsideProgram)});
    for (const std::string& folder : options_.scratch) add({"--scratch", folder});
    add({"--", options_.program});
    return words;
}

void Run::child() {
    // Standard input, output and error, then in the sandbox bubblewrap's
    // info and filter, the first process's report and stop descriptors, and
    // (as root) the word that the namespace's users are mapped.
    bool ok = ::dup2(in_.read, 0) == 0 && ::dup2(out_.write, 1) == 1 && ::dup2(err_.write, 2) == 2;
    if (ok && options_.sandbox)
        ok = ::dup2(info_.write, kInfoFd) == kInfoFd && ::dup2(seccomp_.read, kSeccompFd) == kSeccompFd &&
             ::dup2(report_.write, kReportFd) == kReportFd && ::dup2(stop_.read, kStopFd) == kStopFd &&
             (!users_ || ::dup2(mapped_.read, kUsersMappedFd) == kUsersMappedFd);
    if (!ok) {
        const int error = errno;
        (void)write_all(exec_.write, reinterpret_cast<const char*>(&error), sizeof error);
        ::_exit(127);
    }
    const ProgramLimits limits{process_cpu_seconds(), process_memory_bytes(), options_.output_limit,
                               options_.open_files, 0};
    if (!options_.sandbox) start_program(options_.command[0].c_str(), limits, exec_.write);

    int error = enter_sandbox_user();
    if (error == 0) {
        reset_signals();
        // Out of the caller's process group: a Ctrl-C on the terminal
        // reaches the runner, which ends the run in order, not bubblewrap.
        (void)::setpgid(0, 0);
        std::vector<std::string> words = bubblewrap_words();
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

// bubblewrap's info comes first and whole (it is closed after it), before
// the sandbox does anything: the first process's host pid and namespace,
// and, as root, where the runner writes the users' maps before letting
// the sandbox go on. False when the sandbox did not get that far.
bool Run::await_sandbox_info() {
    while (info_.read >= 0) {
        const std::int64_t left_us = deadline_ - monotonic_us();
        if (left_us <= 0) break;
        pollfd watched{info_.read, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left_us / 1000 + 1, 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) read_into(info_.read, info_text_, kInfoCap);
    }
    const long long pid = json_number(info_text_, "child-pid");
    if (pid <= 0) return false;
    if (users_) {
        problem_ = map_sandbox_users(static_cast<pid_t>(pid), *users_);
        if (!problem_.empty()) return false;
        if (!write_all(mapped_.write, "1", 1)) return false;
    }
    close_fd(mapped_.write);
    return true;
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
    if (in_pid_namespace(static_cast<pid_t>(pid), json_number(info_text_, "pid-namespace")) &&
        ::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
        return; // bubblewrap reaps it and ends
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
    const std::int64_t room = options_.errors_limit - errors_bytes_;
    const ssize_t got = read_pipe(err_.read, chunk, static_cast<std::size_t>(std::min<std::int64_t>(room, kChunk)));
    if (got > 0 && !write_all(errors_, chunk, static_cast<std::size_t>(got))) fail("cannot write the errors file");
    if (got > 0) errors_bytes_ += got;
}

// Standard error is read up to its cap and no further: beyond it the pipe
// (kErrorsPipeBytes) fills and the writer waits, rather than the runner
// spending its own time on bytes it would drop.
bool Run::errors_wanted() const { return err_.read >= 0 && errors_bytes_ < options_.errors_limit; }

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
        if (used && *used - sandbox_own_cpu_us() >= options_.cpu_limit_ms * 1000) stop(Stop::kCpuTime);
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
        if (errors_wanted()) watch(err_.read, POLLIN);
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
        const int errors = errors_wanted() ? err_.read : -1;
        if (out_.read < 0 && errors < 0 && report_.read < 0) break;
        pollfd watched[3] = {{out_.read, POLLIN, 0}, {errors, POLLIN, 0}, {report_.read, POLLIN, 0}};
        if (::poll(watched, 3, 0) <= 0) break;
        if (watched[0].revents) read_output();
        if (watched[1].revents) read_errors();
        if (watched[2].revents) read_into(report_.read, report_text_, kReportCap);
    }
    for (int* fd : {&out_.read, &err_.read, &report_.read, &info_.read, &in_.write, &stop_.write, &mapped_.write})
        close_fd(*fd);
}

// The measures of the run: the CPU group's total where there is one (read
// now, after the run: it holds what every process used, those that no one
// waited for included), else the first process's totals of everything it
// reaped, else (no sandbox) the runner's own; memory likewise.
void Run::measure(RunResult& result, const InsideReport& report, bool reported) const {
    result.wall_us = monotonic_us() - started_;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    result.cpu_us = cpu_us(usage);
    result.max_rss_kib = usage.ru_maxrss;
    if (options_.sandbox && reported) {
        // The program's processes alone, without bubblewrap's.
        result.cpu_us = report.cpu_us;
        result.max_rss_kib = report.max_rss_kib;
    }
    if (const std::optional<std::int64_t> used = groups_.cpu_us()) {
        // The group also counts the sandbox's own processes, bubblewrap
        // setting up the namespaces above all: what this runner reaped
        // beyond the program's processes that the first process reaped is
        // theirs, and is not the program's.
        const std::int64_t sandbox_own = options_.sandbox && reported ? cpu_us(usage) - report.cpu_us : 0;
        result.cpu_us = std::max(*used - std::max<std::int64_t>(sandbox_own, 0), result.cpu_us);
    }
    result.group_memory_kib = groups_.peak_memory_kib();
    result.oom_killed = groups_.oom_killed();
    result.whole_run = {groups_.has(Controller::kMemory), groups_.has(Controller::kPids), groups_.has(Controller::kCpu)};
    if (users_) result.uid = users_->program;
}

// What ended the program, as the first process reported it or, without the
// sandbox, from its wait status.
bool Run::program_ending(InsideReport& report) const {
    if (options_.sandbox) return parse_report(report_text_, report);
    if (start_error_ != 0) {
        report.ending = "nostart";
        report.value = start_error_;
    } else {
        report.ending = WIFSIGNALED(child_status_) ? "signal" : "exit";
        report.value = WIFSIGNALED(child_status_) ? WTERMSIG(child_status_) : WEXITSTATUS(child_status_);
    }
    return true;
}

RunResult Run::result() {
    RunResult result;
    InsideReport report;
    const bool reported = program_ending(report);
    measure(result, report, reported);
    if (reported && report.ending == "signal") result.exit_signal = report.value;
    if (reported && report.ending == "exit") result.exit_code = report.value;
    result.killed = stop_reason_ != Stop::kNone;
    if (stop_reason_ != Stop::kNone) {
        const StopOutcome outcome = outcome_of(stop_reason_, failure_);
        result.status = outcome.status;
        result.message = outcome.message;
        if (stop_reason_ == Stop::kWallClock) result.clock = Clock::kWall;
        if (stop_reason_ == Stop::kCpuTime) result.clock = Clock::kCpu;
        return result;
    }
    if (!reported && result.oom_killed) {
        // The keeper and bubblewrap are never the out-of-memory killer's
        // choice; a run that filled its group with memory no process maps
        // (a tmpfs, pipes) can still leave the keeper without room for its
        // report. Either way the run went over its memory.
        result.status = Status::kSignal;
        result.exit_signal = SIGKILL;
        result.message = "memory limit of the whole run";
        return result;
    }
    if (!reported) {
        result.status = Status::kInternalError;
        std::string errors = read_small_file(options_.errors).substr(0, 300);
        if (!errors.empty() && errors.back() == '\n') errors.pop_back();
        result.message = start_error_ != 0 ? std::string("cannot start the sandbox: ") + std::strerror(start_error_)
                         : !problem_.empty() ? problem_
                                             : "the sandbox ended without a report: " + errors;
        return result;
    }
    // A SIGXCPU that the program raised itself is a signal like any other:
    // only the CPU time measured makes a time limit. The kernel sends its
    // own on tick-sampled times, which run a little ahead of the precise
    // totals measured here.
    const std::int64_t limit_us = options_.cpu_limit_ms * 1000;
    const std::int64_t signal_us = process_cpu_seconds() * 1'000'000;
    const std::int64_t signal_floor_us = signal_us - std::max(signal_us / 20, kCpuSignalSlackUs);
    const bool cpu_signal = result.exit_signal && *result.exit_signal == SIGXCPU && result.cpu_us >= signal_floor_us;
    if (result.cpu_us >= limit_us || cpu_signal) {
        result.status = Status::kTimeLimit;
        result.clock = Clock::kCpu;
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
    (void)::fcntl(err_.read, F_SETPIPE_SZ, kErrorsPipeBytes); // a smaller pipe only makes a writer wait sooner
    if (options_.sandbox && !prepare_sandbox()) return internal_error(problem_);
    if (!options_.sandbox && ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return internal_error("cannot become the run's subreaper");

    started_ = monotonic_us();
    deadline_ = started_ + options_.wall_limit_ms * 1000;
    child_ = ::fork();
    if (child_ < 0) return internal_error("cannot fork");
    if (child_ == 0) child();
    for (int* fd : {&in_.read, &out_.write, &err_.write, &exec_.write, &info_.write, &seccomp_.read,
                    &report_.write, &stop_.read, &mapped_.read})
        close_fd(*fd);
    start_error_ = read_exec_error(exec_.read);
    exec_.read = -1;
    for (int fd : {in_.write, out_.read, err_.read, info_.read, report_.read})
        if (fd >= 0) set_nonblocking(fd);
    if (start_error_ == 0 && options_.sandbox && !await_sandbox_info() && !problem_.empty()) {
        // The users could not be mapped: the sandbox, still waiting for
        // them, must not go on without.
        kill_sandbox();
        fail(problem_.c_str());
    }
    if (start_error_ != 0) {
        reap(true);
    } else {
        loop();
    }
    if (!options_.sandbox) end_descendants();
    drain();
    RunResult outcome = result();
    // A group left behind costs the host, not the verdict: said, not judged.
    if (!groups_.remove()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, groups_.problems().c_str());
    if (users_ && !options_.users) release_run_users(*users_);
    if (::close(output_) != 0 || ::close(errors_) != 0) return internal_error("cannot write the output files");
    return outcome;
}

} // namespace

RunResult run(RunOptions& options) {
    Run one(options);
    return one.go();
}

std::int64_t parse_milliseconds(const std::string& text) {
    constexpr std::int64_t kMostMs = 86'400'000;
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    if (whole.empty() || whole.size() > 5 || decimals.size() > 3 || (point != std::string::npos && decimals.empty()))
        return -1;
    std::int64_t ms = 0;
    for (const char c : whole + (decimals + "000").substr(0, 3)) {
        if (c < '0' || c > '9') return -1;
        ms = ms * 10 + (c - '0');
    }
    return ms <= kMostMs ? ms : -1;
}

std::string whole_run_limits() {
    RunGroups probe;
    // What it cannot make, a run cannot either, and is a judge error there.
    (void)probe.create(machine_hierarchies(), unique_group_name(), 1 << 30, 64);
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
