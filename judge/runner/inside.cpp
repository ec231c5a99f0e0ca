#include "inside.hpp"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "system.hpp"

namespace runner {

std::string format_report(const InsideReport& report) {
    return report.ending + " " + std::to_string(report.value) + " " + std::to_string(report.cpu_us) + " " +
           std::to_string(report.max_rss_kib) + "\n";
}

bool parse_report(const std::string& line, InsideReport& report) {
    std::istringstream fields(line);
    std::string rest;
    if (!(fields >> report.ending >> report.value >> report.cpu_us >> report.max_rss_kib)) return false;
    if (fields >> rest) return false;
    return report.ending == "exit" || report.ending == "signal" || report.ending == "nostart";
}

namespace {

// Reaps what has ended without waiting; notes the program's own status.
void reap_ended(pid_t program, int& program_status, bool& program_done) {
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) note_if_program(pid, status, program, program_status, program_done);
}

InsideReport totals(const std::string& ending, int value) {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    InsideReport report;
    report.ending = ending;
    report.value = value;
    report.cpu_us = cpu_us(usage);
    report.max_rss_kib = usage.ru_maxrss;
    return report;
}

using Capabilities = std::uint64_t;

constexpr Capabilities capability(int number) { return Capabilities{1} << number; }

// What the keeper needs to start the program as a user of its own (the
// child's setgroups, setresgid, setresuid) and, at the end, to kill that
// user's processes; nothing more.
constexpr Capabilities kStartAsUser = capability(CAP_SETUID) | capability(CAP_SETGID);
constexpr Capabilities kEndProgram = capability(CAP_KILL);

// Sets the permitted and effective sets, and clears the inheritable and
// ambient ones, so that nothing the program runs has any (no new ones come
// with an exec: no_new_privs is set).
bool set_capabilities(Capabilities permitted, Capabilities effective) {
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2] = {};
    for (int word = 0; word < 2; ++word) {
        sets[word].permitted = static_cast<std::uint32_t>(permitted >> (32 * word));
        sets[word].effective = static_cast<std::uint32_t>(effective >> (32 * word));
    }
    return ::syscall(SYS_capset, &header, sets) == 0;
}

// In the program's child, before exec: the first choice of the kernel's
// out-of-memory killer (the keeper and bubblewrap are never chosen), then
// the program's own user where there is one. Returns errno, 0 on success.
int become_program(const InsideOptions& options) {
    // This process's /proc files are its user's again (they were root's
    // while it was the keeper's copy, and oom_score_adj among them).
    if (::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0) return errno;
    if (!write_small_file("/proc/self/oom_score_adj", "1000")) return errno ? errno : EPERM;
    if (options.program_user < 0) return 0;
    const auto id = static_cast<uid_t>(options.program_user);
    if (!set_capabilities(kStartAsUser | kEndProgram, kStartAsUser) || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0)
        return errno ? errno : EPERM;
    return set_capabilities(0, 0) ? 0 : errno;
}

// The scratch folders again, in a mount namespace of this process's own,
// each a tmpfs of the size and number of files given (bubblewrap's own
// tmpfs has no limit on files); the working folder is entered anew, as it
// may be one of them.
bool mount_scratch(const InsideOptions& options) {
    if (options.scratch.empty()) return true;
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr || ::unshare(CLONE_NEWNS) != 0) return false;
    // The program's own, where it runs as a user of its own.
    const std::string owner = options.program_user < 0 ? std::string()
                                                        : ",uid=" + std::to_string(options.program_user) +
                                                              ",gid=" + std::to_string(options.program_user);
    const std::string data = "size=" + std::to_string(options.scratch_bytes) +
                             ",nr_inodes=" + std::to_string(options.scratch_files) + ",mode=0755" + owner;
    for (const std::string& path : options.scratch)
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, data.c_str()) != 0) return false;
    return ::chdir(folder) == 0;
}

} // namespace

int run_inside(const InsideOptions& options) {
    // Only the report and stop descriptors stay; bubblewrap's go.
    const int low = std::min(options.report_fd, options.stop_fd), high = std::max(options.report_fd, options.stop_fd);
    if (low > 3) ::close_range(3, static_cast<unsigned>(low - 1), 0);
    if (high > low + 1) ::close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
    ::close_range(static_cast<unsigned>(high + 1), ~0U, 0);
    // Where the program runs as this process's user (an ordinary caller's
    // runs), it could otherwise open this process's memory, descriptors and
    // environment under /proc/1.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return 1;
    const bool own_user = options.program_user >= 0;
    if (!mount_scratch(options) || !set_capabilities(own_user ? kStartAsUser | kEndProgram : 0, 0)) return 1;
    // The process limit holds for this process too, so that nothing it is
    // made to do can start more.
    const auto processes = static_cast<rlim_t>(options.processes + 1);
    if (!set_limit(RLIMIT_NPROC, processes, processes)) return 1;

    sigset_t child_ended;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child_ended, nullptr);
    const int signals = ::signalfd(-1, &child_ended, SFD_CLOEXEC | SFD_NONBLOCK);
    int exec_pipe[2];
    if (signals < 0 || ::pipe2(exec_pipe, O_CLOEXEC) != 0) return 1;

    const pid_t program = ::fork();
    if (program < 0) return 1;
    if (program == 0) {
        ::close(exec_pipe[0]);
        // Processes of the program's user: its own alone, or with this one's.
        ProgramLimits limits = options.limits;
        limits.processes = own_user ? options.processes : options.processes + 1;
        const int error = become_program(options);
        if (error == 0) start_program(options.program.c_str(), limits, exec_pipe[1]);
        (void)write_all(exec_pipe[1], reinterpret_cast<const char*>(&error), sizeof error);
        ::_exit(127);
    }
    ::close(exec_pipe[1]);
    // The program is started: the user switch is not needed again, and the
    // capability to end it stays permitted but not effective until then.
    if (own_user && !set_capabilities(kEndProgram, 0)) ::kill(program, SIGKILL);
    const int start_error = read_exec_error(exec_pipe[0]);

    int program_status = 0;
    bool program_done = false;
    while (!program_done && start_error == 0) {
        pollfd watched[2] = {{signals, POLLIN, 0}, {options.stop_fd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        signalfd_siginfo info;
        while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        reap_ended(program, program_status, program_done);
        if (watched[1].revents != 0) break; // stop asked, or the runner is gone
    }
    // As the namespace's first process, kill(-1) reaches every other
    // process in it (of the program's user too, with CAP_KILL); orphans are
    // its children, so each wait reaps them too.
    if (own_user) set_capabilities(kEndProgram, kEndProgram);
    kill_and_reap_all([] { ::kill(-1, SIGKILL); }, program, program_status, program_done);

    InsideReport report;
    if (start_error != 0)
        report = totals("nostart", start_error);
    else if (WIFSIGNALED(program_status))
        report = totals("signal", WTERMSIG(program_status));
    else
        report = totals("exit", WEXITSTATUS(program_status));
    return write_all(options.report_fd, format_report(report)) ? 0 : 1;
}

} // namespace runner
