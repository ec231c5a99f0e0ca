// Control groups for one run: where the machine's memory, pids and CPU
// accounting hierarchies are (cgroup v2 for each controller that the
// caller's v2 group can hand on to groups below it, v1 otherwise), and a
// group of the run's own in each, made under the caller's group, limited,
// joined, read and removed again. Nothing is written but the run's own
// groups and, in v2, the caller's group's cgroup.subtree_control and the
// group judge-runner below it that the caller moves into.
//
// Every path comes from a Hierarchy's parent, and a file written is made
// where it is missing (the kernel has made every file of a real group
// already), so a plain folder can stand in for a hierarchy.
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
// the layout of /proc/self/cgroup ("ID:controllers:path"). available is
// the text of cgroup.controllers of the caller's v2 group (the controllers
// it may enable for groups below it), empty where there is none. Gives,
// for each controller that can hold a run's group, where that group's
// parent is: v2 where the controller is available there, else v1 where
// the controller is mounted and the caller has a group in it.
std::vector<Hierarchy> find_hierarchies(std::string_view mounts, std::string_view self_groups,
                                        std::string_view available);

// The caller's v2 group folder, from the same two texts, where there is a
// cgroup2 mount.
std::optional<std::string> unified_group(std::string_view mounts, std::string_view self_groups);

// Readies the v2 group group_dir (the caller's own) to hand controllers on
// to the run's groups, made in it. A group that holds processes cannot
// (except the hierarchy's root), so where one of controllers is not yet
// in its cgroup.subtree_control, the calling process first moves into the
// child group judge-runner (shared by every runner of the group; not at
// the root), then enables the missing ones there ("+memory +pids +cpu").
// False when that fails: those controllers are not to be used in v2.
bool enable_unified(const std::string& group_dir, bool hierarchy_root, const std::vector<Controller>& controllers);

// find_hierarchies on the two texts, with the caller's v2 group's
// cgroup.controllers read and enable_unified done for the controllers
// found in v2; where that fails, v1 (or none) for them instead.
std::vector<Hierarchy> hierarchies_for(std::string_view mounts, std::string_view self_groups);

// hierarchies_for on this process's /proc/self/mounts and /proc/self/cgroup.
std::vector<Hierarchy> machine_hierarchies();

// "judge-run-PID-" and 16 hex digits from getrandom: no two runs share a
// group name, whatever pid namespace each is in and however pids wrap.
std::string unique_group_name();

// Removes the groups below parent that a runner killed before it could
// remove them left behind: named by unique_group_name, their runner's pid
// gone here, empty (rmdir removes nothing else) and made more than
// kAbandonedAfterSeconds before `now` (a runner in another pid namespace
// looks gone from here; its group holds processes, or is that young, while
// its run lasts).
constexpr std::int64_t kAbandonedAfterSeconds = 60;
void remove_abandoned_groups(const std::string& parent, std::int64_t now);

// One run's groups.
class RunGroups {
public:
    RunGroups() = default;
    RunGroups(const RunGroups&) = delete;
    RunGroups& operator=(const RunGroups&) = delete;
    ~RunGroups();

    // Makes the group `name` in each hierarchy and sets its limits: memory
    // (memory_bytes, with no swap beyond it; 0: no limit, but still
    // measured) and pids.max = processes. A hierarchy whose mkdir fails
    // with EACCES, EPERM, EROFS or ENOENT is not this caller's to use: it
    // is left out (has() false), which is no failure. A group of that name
    // already there is a dead run's: removed when empty, and made again.
    // False when any other group cannot be made or limited, a stale one
    // included: the run could not keep a limit that was promised for it;
    // problems() says why, and what was made is removed again.
    [[nodiscard]] bool create(const std::vector<Hierarchy>& hierarchies, const std::string& name,
                              std::int64_t memory_bytes, std::int64_t processes);
    // Moves the calling process into every group (in a child, before exec).
    bool join() const;
    bool has(Controller controller) const;
    std::optional<std::int64_t> cpu_us() const;
    std::optional<std::int64_t> peak_memory_kib() const;
    bool oom_killed() const;
    // Removes every group made: kills each process listed in it and
    // retries while it is busy, for about 10 s in all (a run with
    // thousands of descriptors takes a while to tear down). False when a
    // group is left behind; problems() names it.
    bool remove();
    const std::string& problems() const { return problems_; }

private:
    struct Group {
        Controller controller;
        int version;
        std::string path;
    };
    const Group* find(Controller controller) const;
    bool made(const std::string& path) const;
    // The groups' folders, each once: in v2 (and v1 hierarchies mounted
    // together) one folder serves several controllers.
    std::vector<const Group*> folders() const;
    std::vector<Group> groups_;
    std::string problems_;
};

// The text of a small file of /proc or /sys; empty when it cannot be read.
std::string read_small_file(const std::string& path);

} // namespace runner
