/*
 * Works out which control group hierarchies a run can use, makes and limits a group in them, and
 * reads the usage back. The search works purely on text handed in, and its list of hierarchies is
 * what create expects. create fills groups_, on which joining, measuring and removing all depend,
 * so usage must be read before remove empties it. A hierarchy whose group cannot be made or
 * limited adds to problems_ and leaves no group, and queries for its controller then find nothing.
 */
#include "control_groups.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

namespace runner {

namespace {

struct Mount {
    std::string point;
    std::string type;
    std::vector<std::string> options;
};

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part. Callers
// have to skip or tolerate them.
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
            // Limiting the first digit to 3 keeps the value within one byte. For \040 the sum is 0
            // * 64 + 4 * 8 + 0 = 32, a blank. Anything else after a backslash is copied unchanged.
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
        // Lines with fewer than four fields are passed over, including the empty part after the
        // last line feed. Paths are unescaped only after this extraction, or a blank within one
        // would split it.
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
    // The v1 usage is read from cpuacct.usage, which belongs to this controller and not to "cpu".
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
        // In "4:memory:/a/b" the colons are at 1 and 8, so the list is "memory" and the path
        // "/a/b". Only the first two colons separate fields; later ones belong to the path.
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
    // The root group is the mount point itself; appending "/" would only double the slash once a
    // name is added.
    if (path.empty() || path == "/") return point;
    return point + path;
}

bool write_file(const std::string& path, const std::string& text) {
    // Without O_CREAT, a control file that the kernel does not offer is a failure and not a new
    // file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t written = ::write(fd, text.data(), text.size());
    // The value has to go in one write, as the kernel takes each write to a control file as a
    // complete setting. A short write is therefore not continued.
    const bool ok = written == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// With an empty key the first line is the number; otherwise the line starting with the key and a
// blank supplies it. The blank keeps "oom_kill" from matching "oom_kill_disable 0". Text that is
// no number, or one out of range, gives nothing.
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

} // namespace

std::optional<std::string> unified_group(std::string_view mounts, std::string_view self_groups) {
    const std::optional<std::string> path = own_path(self_groups, "");
    if (!path) return std::nullopt;
    for (const Mount& mount : parse_mounts(mounts))
        if (mount.type == "cgroup2") return below(mount.point, *path);
    return std::nullopt;
}

std::vector<Hierarchy> find_hierarchies(std::string_view mounts, std::string_view self_groups,
                                        std::string_view delegated) {
    const std::vector<Mount> table = parse_mounts(mounts);
    const std::optional<std::string> unified = unified_group(mounts, self_groups);
    std::vector<std::string> delegated_words;
    for (const std::string& line : split(delegated, '\n'))
        for (const std::string& word : split(line, ' '))
            if (!word.empty()) delegated_words.push_back(word);
    std::vector<Hierarchy> found;
    for (Controller controller : {Controller::kMemory, Controller::kPids, Controller::kCpu}) {
        // A controller delegated in v2 is taken from there; v1 is tried only otherwise. One found
        // in neither is left out of the result, so callers cannot count on all three.
        if (unified && holds(delegated_words, v2_name(controller))) {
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

// A file that cannot be opened reads as empty text, in which number_in finds nothing; that is how
// a missing counter becomes an empty optional.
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
        // The size is tested after appending, so the text can pass 1 MiB by at most one buffer.
        if (text.size() > (1 << 20)) break;
    }
    ::close(fd);
    return text;
}

RunGroups::~RunGroups() { remove(); }

void RunGroups::create(const std::vector<Hierarchy>& hierarchies, const std::string& name,
                       std::int64_t memory_bytes, std::int64_t processes) {
    for (const Hierarchy& hierarchy : hierarchies) {
        const std::string path = hierarchy.parent + "/" + name;
        if (::mkdir(path.c_str(), 0755) != 0) {
            problems_ += "cannot make " + path + ": " + std::strerror(errno) + "; ";
            continue;
        }
        groups_.push_back({hierarchy.controller, hierarchy.version, path});
        bool ok = true;
        // With a limit of zero or less the group is still made, without a memory limit, and can be
        // used for measuring.
        if (hierarchy.controller == Controller::kMemory && memory_bytes > 0) {
            const std::string bytes = std::to_string(memory_bytes);
            if (hierarchy.version == 1) {
                // Memory is limited before memory plus swap because the kernel refuses a combined
                // limit below the memory limit, and a new group starts with no limit.
                ok = write_file(path + "/memory.limit_in_bytes", bytes);
                // With swap accounting, swap must not stretch the limit.
                if (ok && ::access((path + "/memory.memsw.limit_in_bytes").c_str(), F_OK) == 0)
                    ok = write_file(path + "/memory.memsw.limit_in_bytes", bytes);
            } else {
                // The v2 swap limit counts swap alone, so it becomes 0, where the combined v1
                // limit takes the full byte count.
                ok = write_file(path + "/memory.max", bytes);
                if (ok && ::access((path + "/memory.swap.max").c_str(), F_OK) == 0)
                    ok = write_file(path + "/memory.swap.max", "0");
            }
        } else if (hierarchy.controller == Controller::kPids) {
            ok = write_file(path + "/pids.max", std::to_string(processes));
        }
        if (!ok) {
            // A group without its limit is dropped again, so has() does not report a controller
            // that fails to enforce it.
            problems_ += "cannot limit " + path + "; ";
            ::rmdir(path.c_str());
            groups_.pop_back();
        }
    }
}

// Moves the calling process, so it must run in the process to be limited; children forked later
// start in the same groups. On failure, groups already joined are not left again.
bool RunGroups::join() const {
    const std::string self = std::to_string(::getpid());
    for (const Group& group : groups_)
        if (!write_file(group.path + "/cgroup.procs", self)) return false;
    return true;
}

// The pointer leads into groups_ and holds only until create or remove changes that vector.
const RunGroups::Group* RunGroups::find(Controller controller) const {
    for (const Group& group : groups_)
        if (group.controller == controller) return &group;
    return nullptr;
}

bool RunGroups::has(Controller controller) const { return find(controller) != nullptr; }

std::optional<std::int64_t> RunGroups::cpu_us() const {
    const Group* group = find(Controller::kCpu);
    if (!group) return std::nullopt;
    if (group->version == 1) {
        const std::optional<std::int64_t> ns = number_in(read_small_file(group->path + "/cpuacct.usage"), "");
        if (!ns) return std::nullopt;
        // v1 counts nanoseconds, so 2500999 becomes 2500; the v2 figure is in microseconds
        // already.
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
    // Rounds down to whole KiB: 1536 bytes give 1.
    return *bytes / 1024;
}

// False also covers a missing group or an unreadable counter, so it does not prove that no process
// was killed.
bool RunGroups::oom_killed() const {
    const Group* group = find(Controller::kMemory);
    if (!group) return false;
    const std::string file = group->version == 1 ? "/memory.oom_control" : "/memory.events";
    const std::optional<std::int64_t> kills = number_in(read_small_file(group->path + file), "oom_kill");
    return kills && *kills > 0;
}

void RunGroups::remove() {
    for (const Group& group : groups_) {
        // The last processes may take a moment to leave a group.
        for (int tries = 0; tries < 200; ++tries) {
            // Only EBUSY is worth another try. With 200 tries and pauses of 5 ms, a busy group
            // holds this up for about a second.
            if (::rmdir(group.path.c_str()) == 0 || errno != EBUSY) break;
            const timespec pause{0, 5'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    // Cleared even if a group could not be removed, so a later call, such as the destructor's, has
    // nothing to do.
    groups_.clear();
}

} // namespace runner
