#include "seccomp_filter.hpp"

#include <seccomp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace runner {

const char* const kRefusedCalls[] = {
    // another process's memory, descriptors and identity
    "ptrace", "process_vm_readv", "process_vm_writev", "process_madvise", "pidfd_getfd", "kcmp",
    // rings and faults handled outside the filter's sight
    "io_uring_setup", "io_uring_enter", "io_uring_register", "userfaultfd",
    // the kernel's own machinery
    "bpf", "perf_event_open", "fanotify_init", "memfd_secret",
    // keyrings: their quota is the user's, shared with every later run
    "add_key", "keyctl", "request_key",
    // the CPUs the judge was given are the run's
    "sched_setaffinity",
    // the host's dirty pages are not the run's to flush
    "sync", "syncfs",
    // asynchronous I/O contexts: their count is the whole host's
    "io_setup", "io_destroy", "io_submit", "io_cancel", "io_getevents", "io_pgetevents",
    nullptr,
};

// Flushes of one file: everything the program can write is a tmpfs or a
// pipe, where they do nothing, but on a read-only host file they flush the
// host's disk. They succeed without doing anything.
const char* const kFlushesMadeNothing[] = {"fsync", "fdatasync", "sync_file_range", "sync_file_range2", "msync",
                                           nullptr};

namespace {

constexpr unsigned kDefaultPersona = 0;            // PER_LINUX
constexpr unsigned kQueryPersona = 0xffffffffu;    // asks, changes nothing
constexpr int kVsock = 40;                         // AF_VSOCK
// Sockets of these families are refused: vsock reaches the host; IPv4 and
// IPv6 have only loopback in the sandbox, whose TCP buffers no memory group
// is charged for and whose receive work no process is.
constexpr int kRefusedFamilies[] = {kVsock, AF_INET, AF_INET6};

struct FilterDeleter {
    void operator()(void* filter) const { seccomp_release(filter); }
};

std::string failed(const char* what, int code) {
    return std::string(what) + ": " + std::strerror(-code);
}

// One rule for each call named (a list ending in nullptr) that this
// architecture has. Empty on success, else why not.
std::string add_by_name(void* ctx, const char* const* names, std::uint32_t action) {
    for (const char* const* name = names; *name; ++name) {
        const int call = seccomp_syscall_resolve_name(*name);
        if (call == __NR_SCMP_ERROR) continue; // not a call of this architecture
        const int code = seccomp_rule_add(ctx, action, call, 0);
        if (code != 0) return failed(*name, code);
    }
    return {};
}

} // namespace

std::string write_seccomp_filter(int fd) {
    std::unique_ptr<void, FilterDeleter> filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter) return "cannot make a seccomp filter";
    void* ctx = filter.get();
    // Only the native ABI is in the filter; any other is killed.
    int code = seccomp_attr_set(ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    if (code != 0) return failed("seccomp bad-ABI action", code);
    const std::uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    std::string problem = add_by_name(ctx, kRefusedCalls, refuse);
    if (problem.empty()) problem = add_by_name(ctx, kFlushesMadeNothing, SCMP_ACT_ERRNO(0));
    if (!problem.empty()) return problem;
    // personality: only the default persona and the query. A rule holds
    // one comparison an argument, so "neither 0 nor all ones" is written as
    // "some low bit set while the top bit is clear, or some low bit clear
    // while the top bit is set".
    constexpr std::uint32_t kTop = 0x80000000u;
    static_assert(kDefaultPersona == 0 && kQueryPersona == 0xffffffffu);
    for (std::uint32_t bit = 1; bit < kTop && code == 0; bit <<= 1) {
        code = seccomp_rule_add(ctx, refuse, SCMP_SYS(personality), 1, SCMP_A0_32(SCMP_CMP_MASKED_EQ, bit | kTop, bit));
        if (code == 0)
            code = seccomp_rule_add(ctx, refuse, SCMP_SYS(personality), 1,
                                    SCMP_A0_32(SCMP_CMP_MASKED_EQ, bit | kTop, kTop));
    }
    if (code != 0) return failed("personality", code);
    for (const int family : kRefusedFamilies) {
        code = seccomp_rule_add(ctx, refuse, SCMP_SYS(socket), 1, SCMP_A0_32(SCMP_CMP_EQ, family));
        if (code != 0) return failed("socket", code);
    }
    // prlimit64 on its own process only (pid 0): another's limits, the
    // first process's above all, are not the program's to change.
    code = seccomp_rule_add(ctx, refuse, SCMP_SYS(prlimit64), 1, SCMP_A0_32(SCMP_CMP_NE, 0));
    if (code != 0) return failed("prlimit64", code);
    code = seccomp_export_bpf(ctx, fd);
    if (code != 0) return failed("seccomp export", code);
    return {};
}

} // namespace runner
