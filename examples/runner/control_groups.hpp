// Control groups for one run: where the machine's memory, pids and CPU
// accounting hierarchies are (cgroup v2 where the caller's group delegates
// the controller to its children, v1 otherwise), and a group of the run's
// own in each, made under the caller's group, limited, joined, read and
// removed again. Nothing but the run's own groups is ever written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

enum class Controller { kMemory, kPids, kCpu };

struct Hierarchy {
    Controller controller;
    int version;        // 1 or 2
    std::string parent; // the caller's own group in it: the run's group goes below
};

// A table of mounts in the layout of /proc/self/mounts (device, mount
// point with \ooo escapes, type, options, ...) and the caller's groups in
// the layout of /proc/self/cgroup ("ID:controllers:path"). delegated is the
// text of cgroup.subtree_control of the caller's v2 group, empty where
// there is none. Gives, for each controller that can hold a run's group,
// where that group's parent is; v2 is preferred where it is delegated.
std::vector<Hierarchy> find_hierarchies(std::string_view mounts, std::string_view self_groups,
                                        std::string_view delegated);

// The caller's v2 group folder, from the same two texts, where there is a
// cgroup2 mount; its subtree_control says what find_hierarchies may use.
std::optional<std::string> unified_group(std::string_view mounts, std::string_view self_groups);

// One run's groups. create() makes them and sets the limits; every step
// that fails drops that controller (and says why in problems()), never
// the run.
class RunGroups {
public:
    RunGroups() = default;
    RunGroups(const RunGroups&) = delete;
    RunGroups& operator=(const RunGroups&) = delete;
    ~RunGroups();

    // memory_bytes 0: no memory limit, but still measured.
    void create(const std::vector<Hierarchy>& hierarchies, const std::string& name,
                std::int64_t memory_bytes, std::int64_t processes);
    // Moves the calling process into every group (in a child, before exec).
    bool join() const;
    bool has(Controller controller) const;
    std::optional<std::int64_t> cpu_us() const;
    std::optional<std::int64_t> peak_memory_kib() const;
    bool oom_killed() const;
    // Removes every group made; they must hold no process any more.
    void remove();
    const std::string& problems() const { return problems_; }

private:
    struct Group {
        Controller controller;
        int version;
        std::string path;
    };
    const Group* find(Controller controller) const;
    std::vector<Group> groups_;
    std::string problems_;
};

// The text of a small file of /proc or /sys; empty when it cannot be read.
std::string read_small_file(const std::string& path);

} // namespace runner
