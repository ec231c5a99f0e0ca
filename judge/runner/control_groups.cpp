#include "control_groups.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "system.hpp"

namespace runner {

namespace {

struct Mount {
    std::string point;
    std::string type;
    std::vector<std::string> options;
};

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// /proc/self/mounts writes a blank, tab, line feed and backslash in a path
// as \ooo.
std::string unescape(std::string_view field) {
    std::string plain;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                plain += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        plain += field[i];
    }
    return plain;
}

std::vector<Mount> parse_mounts(std::string_view text) {
    std::vector<Mount> mounts;
    for (const std::string& line : split(text, '\n')) {
        std::istringstream fields(line);
        std::string device, point, type, options;
        if (!(fields >> device >> point >> type >> options)) continue;
        mounts.push_back({unescape(point), type, split(options, ',')});
    }
    return mounts;
}

bool holds(const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

const char* v1_name(Controller controller) {
    switch (controller) {
    case Controller::kMemory: return "memory";
    case Controller::kPids: return "pids";
    case Controller::kCpu: return "cpuacct";
    }
    return "";
}

const char* v2_name(Controller controller) {
    switch (controller) {
    case Controller::kMemory: return "memory";
    case Controller::kPids: return "pids";
    case Controller::kCpu: return "cpu";
    }
    return "";
}

// The caller's group path in the hierarchy of a v1 controller, or of v2
// (controller list empty, hierarchy 0).
std::optional<std::string> own_path(std::string_view self_groups, std::string_view controller) {
    for (const std::string& line : split(self_groups, '\n')) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string list = line.substr(first + 1, second - first - 1);
        const bool match = controller.empty() ? list.empty() && line.compare(0, first, "0") == 0
                                              : holds(split(list, ','), controller);
        if (match) return line.substr(second + 1);
    }
    return std::nullopt;
}

std::string below(const std::string& point, const std::string& path) {
    if (path.empty() || path == "/") return point;
    return point + path;
}

// Opened without following a link, and made where missing: a real group's
// files are all there already (the kernel would refuse to make one), so
// only a plain folder standing in for a hierarchy gets new files.
bool write_file(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
        const int error = errno; // the kernel's refusal of the value, for the caller
        ::close(fd);
        errno = error;
        return false;
    }
    if (written != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return ::close(fd) == 0;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// "what: the error's text; ", for problems().
std::string failed(const std::string& what, int error) { return what + ": " + std::strerror(error) + "; "; }

std::optional<std::int64_t> number_in(const std::string& text, std::string_view key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (key.empty()) {
            try {
                return std::stoll(line);
            } catch (...) {
                return std::nullopt;
            }
        }
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ' ') {
            try {
                return std::stoll(line.substr(key.size() + 1));
            } catch (...) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

constexpr const char* kGroupPrefix = "judge-run-";
// The caller's v2 group's child that the caller moves into, so that the
// group holds no process and can hand controllers on (shared by runners).
constexpr const char* kRunnerGroup = "judge-runner";
constexpr std::int64_t kRemoveBudgetUs = 10'000'000; // for every group of a run together
constexpr long kRemovePauseNs = 10'000'000;

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    for (const std::string& line : split(text, '\n'))
        for (const std::string& word : split(line, ' '))
            if (!word.empty()) words.push_back(word);
    return words;
}

// A mkdir error that says the hierarchy is not this caller's to use (no
// right to it, read-only, or no group of the caller's there): the
// controller is absent, which the probe says, rather than broken.
bool means_absent(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ENOENT; }

enum class Made { kMade, kAbsent, kFailed };

Made make_group(const std::string& path, std::string& problems) {
    if (::mkdir(path.c_str(), 0755) == 0) return Made::kMade;
    int error = errno;
    if (means_absent(error)) return Made::kAbsent;
    if (error != EEXIST) {
        problems += failed("cannot make " + path, error);
        return Made::kFailed;
    }
    // The names are unique to a run, so this is a dead run's group (a
    // runner killed outright leaves its groups behind): it goes when it
    // is empty; one that still holds something is not this run's to use.
    if (::rmdir(path.c_str()) != 0) {
        error = errno;
        problems += failed(path + " is there already and cannot be removed", error);
        return Made::kFailed;
    }
    if (::mkdir(path.c_str(), 0755) == 0) return Made::kMade;
    error = errno;
    problems += failed("cannot make " + path + " again", error);
    return Made::kFailed;
}

// A file that every group of the controller has: the new group has it
// where its parent has (a folder standing in for a hierarchy has them in
// the parent alone); the root of a v2 hierarchy has none of the swap files.
bool group_has(const Hierarchy& hierarchy, const std::string& path, const std::string& file) {
    return exists(path + "/" + file) || exists(hierarchy.parent + "/" + file);
}

bool limit_group(const Hierarchy& hierarchy, const std::string& path, std::int64_t memory_bytes,
                 std::int64_t processes) {
    if (hierarchy.controller == Controller::kMemory && memory_bytes > 0) {
        const std::string bytes = std::to_string(memory_bytes);
        // With swap accounted, swap must not stretch the limit.
        if (hierarchy.version == 1)
            return write_file(path + "/memory.limit_in_bytes", bytes) &&
                   (!group_has(hierarchy, path, "memory.memsw.limit_in_bytes") ||
                    write_file(path + "/memory.memsw.limit_in_bytes", bytes));
        return write_file(path + "/memory.max", bytes) &&
               (!group_has(hierarchy, path, "memory.swap.max") || write_file(path + "/memory.swap.max", "0"));
    }
    if (hierarchy.controller == Controller::kPids) return write_file(path + "/pids.max", std::to_string(processes));
    return true;
}

// SIGKILL to every process listed in a group's file of pids (v1's tasks
// lists threads: a thread's id ends its whole process). A run's group
// holds that run's processes alone.
void kill_listed(const std::string& file) {
    const pid_t self = ::getpid();
    for (const std::string& line : split(read_small_file(file), '\n')) {
        const std::int64_t pid = parse_count(line);
        if (pid > 0 && pid != self) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

// 0 when the group is gone, else the error of its last rmdir. A group
// stays busy until the kernel has torn down its last process (a run with
// thousands of eventfds in epoll instances takes long), and a process
// forked meanwhile joins it: kill what is listed, and try again.
int remove_group(const std::string& path, const char* list_file, std::int64_t deadline) {
    for (;;) {
        kill_listed(path + "/" + list_file);
        if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return 0;
        if (errno != EBUSY || monotonic_us() >= deadline) return errno;
        const timespec pause{0, kRemovePauseNs};
        ::nanosleep(&pause, nullptr);
    }
}

std::uint64_t random_bits() {
    std::uint64_t bits = 0;
    for (;;) {
        const ssize_t got = ::getrandom(&bits, sizeof bits, 0);
        if (got == static_cast<ssize_t>(sizeof bits)) return bits;
        if (got < 0 && errno != EINTR) break;
    }
    // No getrandom (kernels before 3.17): the clocks' nanoseconds, mixed.
    timespec real{}, steady{};
    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_MONOTONIC, &steady);
    return (static_cast<std::uint64_t>(real.tv_sec) * 1'000'000'007ULL + static_cast<std::uint64_t>(real.tv_nsec)) ^
           (static_cast<std::uint64_t>(steady.tv_nsec) << 32);
}

} // namespace

std::optional<std::string> unified_group(std::string_view mounts, std::string_view self_groups) {
    const std::optional<std::string> path = own_path(self_groups, "");
    if (!path) return std::nullopt;
    for (const Mount& mount : parse_mounts(mounts))
        if (mount.type == "cgroup2") return below(mount.point, *path);
    return std::nullopt;
}

std::vector<Hierarchy> find_hierarchies(std::string_view mounts, std::string_view self_groups,
                                        std::string_view available) {
    const std::vector<Mount> table = parse_mounts(mounts);
    const std::optional<std::string> unified = unified_group(mounts, self_groups);
    const std::vector<std::string> in_unified = words_of(available);
    std::vector<Hierarchy> found;
    for (Controller controller : {Controller::kMemory, Controller::kPids, Controller::kCpu}) {
        if (unified && holds(in_unified, v2_name(controller))) {
            found.push_back({controller, 2, *unified});
            continue;
        }
        const std::optional<std::string> path = own_path(self_groups, v1_name(controller));
        if (!path) continue;
        for (const Mount& mount : table) {
            if (mount.type == "cgroup" && holds(mount.options, v1_name(controller))) {
                found.push_back({controller, 1, below(mount.point, *path)});
                break;
            }
        }
    }
    return found;
}

bool enable_unified(const std::string& group_dir, bool hierarchy_root, const std::vector<Controller>& controllers) {
    const std::vector<std::string> enabled = words_of(read_small_file(group_dir + "/cgroup.subtree_control"));
    std::string missing;
    for (Controller controller : controllers) {
        if (holds(enabled, v2_name(controller))) continue;
        if (!missing.empty()) missing += ' ';
        missing += std::string("+") + v2_name(controller);
    }
    if (missing.empty()) return true;
    if (!hierarchy_root) {
        const std::string runner_group = group_dir + "/" + kRunnerGroup;
        if (::mkdir(runner_group.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (!write_file(runner_group + "/cgroup.procs", std::to_string(::getpid()))) return false;
    }
    return write_file(group_dir + "/cgroup.subtree_control", missing);
}

std::vector<Hierarchy> hierarchies_for(std::string_view mounts, std::string_view self_groups) {
    const std::optional<std::string> unified = unified_group(mounts, self_groups);
    if (!unified) return find_hierarchies(mounts, self_groups, "");
    const std::vector<Hierarchy> found =
        find_hierarchies(mounts, self_groups, read_small_file(*unified + "/cgroup.controllers"));
    std::vector<Controller> in_unified;
    for (const Hierarchy& hierarchy : found)
        if (hierarchy.version == 2) in_unified.push_back(hierarchy.controller);
    if (in_unified.empty() || enable_unified(*unified, own_path(self_groups, "") == "/", in_unified)) return found;
    return find_hierarchies(mounts, self_groups, "");
}

std::vector<Hierarchy> machine_hierarchies() {
    return hierarchies_for(read_small_file("/proc/self/mounts"), read_small_file("/proc/self/cgroup"));
}

std::string unique_group_name() {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random_bits()));
    return kGroupPrefix + std::to_string(::getpid()) + "-" + hex;
}

std::string read_small_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > (1 << 20)) break;
    }
    ::close(fd);
    return text;
}

RunGroups::~RunGroups() { remove(); }

void remove_abandoned_groups(const std::string& parent, std::int64_t now) {
    DIR* listing = ::opendir(parent.c_str());
    if (!listing) return;
    const std::size_t prefix = std::strlen(kGroupPrefix);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, kGroupPrefix) != 0) continue;
        const std::size_t dash = name.find('-', prefix);
        const std::int64_t pid = parse_count(name.substr(prefix, dash == std::string::npos ? dash : dash - prefix));
        if (pid <= 0 || pid > INT32_MAX || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat info{};
        const std::string path = parent + "/" + name;
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            now - info.st_mtime > kAbandonedAfterSeconds)
            ::rmdir(path.c_str());
    }
    ::closedir(listing);
}

bool RunGroups::create(const std::vector<Hierarchy>& hierarchies, const std::string& name,
                       std::int64_t memory_bytes, std::int64_t processes) {
    const std::int64_t now = ::time(nullptr);
    for (const Hierarchy& hierarchy : hierarchies) remove_abandoned_groups(hierarchy.parent, now);
    for (const Hierarchy& hierarchy : hierarchies) {
        const std::string path = hierarchy.parent + "/" + name;
        if (!made(path)) {
            const Made outcome = make_group(path, problems_);
            if (outcome == Made::kAbsent) continue;
            if (outcome == Made::kFailed) {
                remove();
                return false;
            }
        }
        groups_.push_back({hierarchy.controller, hierarchy.version, path});
        if (!limit_group(hierarchy, path, memory_bytes, processes)) {
            const int error = errno;
            problems_ += failed("cannot limit " + path, error);
            remove();
            return false;
        }
    }
    return true;
}

bool RunGroups::join() const {
    const std::string self = std::to_string(::getpid());
    for (const Group* group : folders())
        if (!write_file(group->path + "/cgroup.procs", self)) return false;
    return true;
}

const RunGroups::Group* RunGroups::find(Controller controller) const {
    for (const Group& group : groups_)
        if (group.controller == controller) return &group;
    return nullptr;
}

bool RunGroups::made(const std::string& path) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const Group& group) { return group.path == path; });
}

std::vector<const RunGroups::Group*> RunGroups::folders() const {
    std::vector<const Group*> each;
    for (const Group& group : groups_)
        if (std::none_of(each.begin(), each.end(), [&](const Group* seen) { return seen->path == group.path; }))
            each.push_back(&group);
    return each;
}

bool RunGroups::has(Controller controller) const { return find(controller) != nullptr; }

std::optional<std::int64_t> RunGroups::cpu_us() const {
    const Group* group = find(Controller::kCpu);
    if (!group) return std::nullopt;
    if (group->version == 1) {
        const std::optional<std::int64_t> ns = number_in(read_small_file(group->path + "/cpuacct.usage"), "");
        if (!ns) return std::nullopt;
        return *ns / 1000;
    }
    return number_in(read_small_file(group->path + "/cpu.stat"), "usage_usec");
}

std::optional<std::int64_t> RunGroups::peak_memory_kib() const {
    const Group* group = find(Controller::kMemory);
    if (!group) return std::nullopt;
    const std::string file = group->version == 1 ? "/memory.max_usage_in_bytes" : "/memory.peak";
    const std::optional<std::int64_t> bytes = number_in(read_small_file(group->path + file), "");
    if (!bytes) return std::nullopt;
    return *bytes / 1024;
}

bool RunGroups::oom_killed() const {
    const Group* group = find(Controller::kMemory);
    if (!group) return false;
    const std::string file = group->version == 1 ? "/memory.oom_control" : "/memory.events";
    const std::optional<std::int64_t> kills = number_in(read_small_file(group->path + file), "oom_kill");
    return kills && *kills > 0;
}

bool RunGroups::remove() {
    const std::int64_t deadline = monotonic_us() + kRemoveBudgetUs;
    bool all_gone = true;
    for (const Group* group : folders()) {
        const int error = remove_group(group->path, group->version == 1 ? "tasks" : "cgroup.procs", deadline);
        if (error == 0) continue;
        problems_ += failed("cannot remove " + group->path, error);
        all_gone = false;
    }
    groups_.clear();
    return all_gone;
}

} // namespace runner
