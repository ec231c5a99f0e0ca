// The runner's parts that need no sandbox: the meta file it writes for the
// driver, the report line of the sandbox's first process, finding the
// control-group hierarchies in a mounts table, and the run's groups made,
// limited, joined and removed in a temporary folder standing in for the
// hierarchies (the machine's own are never touched here).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "control_groups.hpp"
#include "inside.hpp"
#include "meta.hpp"
#include "system.hpp"

namespace {

using runner::Controller;
using runner::RunResult;
using runner::Status;

// One row of the meta file table: the result handed to format_meta and the exact text expected
// back. The name serves both as the test name suffix and as the printed form of the row.
struct MetaCase {
    const char* name;
    RunResult result;
    const char* meta;
};

// An empty optional means the fact is absent, and its line must then be missing from the meta
// text. The group memory fields are left at their defaults here, and the rows that use this result
// unchanged expect no cg- lines.
RunResult with(Status status, std::optional<int> code, std::optional<int> signal, bool killed, const char* message) {
    RunResult result;
    result.status = status;
    // The two times pin rounding to the nearest millisecond: 1234567 becomes 1.235, where
    // truncation would give 1.234, and 2000499 below becomes 2.000, where rounding up would give
    // 2.001.
    result.cpu_us = 1'234'567;
    result.wall_us = 2'000'499;
    result.max_rss_kib = 2560;
    result.exit_code = code;
    result.exit_signal = signal;
    result.killed = killed;
    result.message = message;
    return result;
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const MetaCase& row, std::ostream* out) { *out << row.name; }

class MetaFile : public testing::TestWithParam<MetaCase> {};

// The whole text is compared, so a line too many or lines in another order fail just as a wrong
// value does.
TEST_P(MetaFile, HoldsExactlyTheFactsThatApply) { EXPECT_EQ(runner::format_meta(GetParam().result), GetParam().meta); }

RunResult measured_group() {
    RunResult result = with(Status::kSignal, std::nullopt, 9, false, "memory limit of the whole run");
    result.group_memory_kib = 65536;
    result.oom_killed = true;
    return result;
}

// The lambda at the end turns each row's name into part of the test name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, MetaFile,
    testing::Values(
        MetaCase{"finished", with(Status::kFinished, 0, std::nullopt, false, ""),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nexitcode:0\n"},
        MetaCase{"exit_status", with(Status::kRunError, 153, std::nullopt, false, "non-zero exit status"),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nexitcode:153\nstatus:RE\nmessage:non-zero exit status\n"},
        // A signal wins over an exit code: never both.
        MetaCase{"signal", with(Status::kSignal, 0, 31, false, "killed by a signal"),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nexitsig:31\nstatus:SG\nmessage:killed by a signal\n"},
        MetaCase{"time_limit", with(Status::kTimeLimit, std::nullopt, 9, true, "wall clock limit"),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nexitsig:9\nkilled:1\nstatus:TO\nmessage:wall clock limit\n"},
        MetaCase{"output_limit", with(Status::kOutputLimit, std::nullopt, std::nullopt, true, "output limit"),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nkilled:1\nstatus:OL\nmessage:output limit\n"},
        // A line feed in a message cannot make a second fact.
        MetaCase{"internal_error",
                 with(Status::kInternalError, std::nullopt, std::nullopt, false, "bwrap: no\nstatus:OK"),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\nstatus:XX\nmessage:bwrap: no status:OK\n"},
        MetaCase{"group_measured", measured_group(),
                 "time:1.235\ntime-wall:2.000\nmax-rss:2560\ncg-mem:65536\ncg-oom-killed:1\nexitsig:9\nstatus:SG\n"
                 "message:memory limit of the whole run\n"}),
    [](const testing::TestParamInfo<MetaCase>& param_info) { return std::string(param_info.param.name); });

TEST(InsideReport, ReadsBackWhatItWrites) {
    // All four values differ, so two fields swapped between writing and parsing would show.
    const runner::InsideReport written{"signal", 9, 5'000'123, 4096};
    runner::InsideReport read;
    ASSERT_TRUE(runner::parse_report(runner::format_report(written), read));
    EXPECT_EQ(read.ending, "signal");
    EXPECT_EQ(read.value, 9);
    EXPECT_EQ(read.cpu_us, 5'000'123);
    EXPECT_EQ(read.max_rss_kib, 4096);
}

TEST(InsideReport, RefusesAnythingElse) {
    runner::InsideReport read;
    // The accepted shape is a known word and three numbers, as in "exit 0 1 2". The rows break it
    // in turn: empty, a number short, a number too many, an unknown word, a non-number, and a
    // second line.
    for (const char* line : {"", "exit 0 1", "exit 0 1 2 3", "quit 0 1 2", "exit x 1 2", "exit 0 1 2\nexit 0 1 2"})
        EXPECT_FALSE(runner::parse_report(line, read)) << line;
}

// This machine's kind: v1 hierarchies for each controller (cpu and cpuacct
// apart or together), a v2 mount whose group has no controller of the
// runner's, the caller in a memory group of its own.
constexpr char kMixedMounts[] =
    "sysfs /sys sysfs rw,nosuid 0 0\n"
    "tmpfs /sys/fs/cgroup tmpfs rw,relatime,mode=755 0 0\n"
    "cgroup /sys/fs/cgroup/cpu,cpuacct cgroup rw,relatime,cpu,cpuacct 0 0\n"
    "cgroup /sys/fs/cgroup/memory cgroup rw,relatime,memory 0 0\n"
    "cgroup /sys/fs/cgroup/pids cgroup rw,relatime,pids 0 0\n"
    "cgroup /sys/fs/cgroup/systemd cgroup rw,relatime,name=systemd 0 0\n"
    "cgroup2 /sys/fs/cgroup/unified cgroup2 rw,relatime 0 0\n";
// Each line is id, controllers and the caller's path, parted by colons; the line with no
// controllers is the v2 group. Only memory has a path other than the root, so it alone shows the
// path being appended to the mount point.
constexpr char kMixedSelf[] =
    "9:name=systemd:/\n8:pids:/\n4:memory:/jobs/one\n1:cpu,cpuacct:/\n0::/\n";

constexpr char kUnifiedMounts[] = "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid,nodev,noexec,relatime 0 0\n";

// Keeps the order of the list, so the expected texts also fix it: memory, pids, cpu.
std::string describe(const std::vector<runner::Hierarchy>& found) {
    std::string text;
    for (const runner::Hierarchy& h : found) {
        const char* name = h.controller == Controller::kMemory ? "memory" : h.controller == Controller::kPids ? "pids" : "cpu";
        text += std::string(name) + " v" + std::to_string(h.version) + " " + h.parent + "\n";
    }
    return text;
}

struct FindCase {
    const char* name;
    const char* mounts;
    const char* self;
    const char* available; // the caller's v2 group's cgroup.controllers
    const char* found;
};

void PrintTo(const FindCase& row, std::ostream* out) { *out << row.name; }

class FindHierarchies : public testing::TestWithParam<FindCase> {};

TEST_P(FindHierarchies, VersionTwoWhereTheCallersGroupHasTheController) {
    EXPECT_EQ(describe(runner::find_hierarchies(GetParam().mounts, GetParam().self, GetParam().available)),
              GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, FindHierarchies,
    testing::Values(
        // A group holding the runner delegates nothing (it holds a
        // process), yet its controllers can be enabled for groups below.
        FindCase{"v2_from_a_child_group", kUnifiedMounts, "0::/user.slice/judge.service\n", "cpu memory pids io\n",
                 "memory v2 /sys/fs/cgroup/user.slice/judge.service\n"
                 "pids v2 /sys/fs/cgroup/user.slice/judge.service\n"
                 "cpu v2 /sys/fs/cgroup/user.slice/judge.service\n"},
        FindCase{"v2_at_the_root", kUnifiedMounts, "0::/\n", "memory pids\n",
                 "memory v2 /sys/fs/cgroup\npids v2 /sys/fs/cgroup\n"},
        FindCase{"v1_for_what_v2_lacks",
                 "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\ncgroup /run/pids cgroup rw,pids 0 0\n",
                 "5:pids:/jobs\n0::/judge\n", "cpu memory\n",
                 "memory v2 /sys/fs/cgroup/judge\npids v1 /run/pids/jobs\ncpu v2 /sys/fs/cgroup/judge\n"},
        FindCase{"mixed_machine", kMixedMounts, kMixedSelf, "hugetlb\n",
                 "memory v1 /sys/fs/cgroup/memory/jobs/one\n"
                 "pids v1 /sys/fs/cgroup/pids\n"
                 "cpu v1 /sys/fs/cgroup/cpu,cpuacct\n"}),
    [](const testing::TestParamInfo<FindCase>& param_info) { return std::string(param_info.param.name); });

TEST(Hierarchies, NoneWithoutMountsOrControllers) {
    EXPECT_EQ(describe(runner::find_hierarchies("proc /proc proc rw 0 0\n", kMixedSelf, "")), "");
    // A v2 mount whose group has no controllers gives nothing either.
    EXPECT_EQ(describe(runner::find_hierarchies("cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n", "0::/a\n", "")), "");
    // A controller mounted but without a line for the caller is not used.
    EXPECT_EQ(describe(runner::find_hierarchies(kMixedMounts, "0::/\n", "")), "");
}

TEST(Hierarchies, EscapedMountPoints) {
    // The mounts table writes a space as \040 and a backslash as \134. Fields are separated by
    // spaces, so decoding has to follow the split, or the path would be cut after "cg".
    const char mounts[] = "cgroup /srv/cg\\040groups/mem\\134ory cgroup rw,memory 0 0\n";
    EXPECT_EQ(describe(runner::find_hierarchies(mounts, "3:memory:/\n", "")),
              "memory v1 /srv/cg groups/mem\\ory\n");
}

// The number in "pid:[ID]" of /proc/PID/ns/pid.
long long pid_namespace_of(pid_t pid) {
    const std::string link = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid").string();
    return std::atoll(link.substr(link.find('[') + 1).c_str());
}

TEST(PidNamespace, OnlyTheProcessInTheNamespaceNamed) {
    const long long own = pid_namespace_of(::getpid());
    ASSERT_GT(own, 0);
    EXPECT_TRUE(runner::in_pid_namespace(::getpid(), own));
    EXPECT_FALSE(runner::in_pid_namespace(::getpid(), own + 1));
    EXPECT_FALSE(runner::in_pid_namespace(::getpid(), 0));
    // A process that has ended is in no namespace.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    EXPECT_FALSE(runner::in_pid_namespace(ended, own));
}

// "judge-run-PID-" and 16 lower-case hex digits.
bool group_name_shape(const std::string& name) {
    const std::string prefix = "judge-run-" + std::to_string(::getpid()) + "-";
    return name.size() == prefix.size() + 16 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(GroupNames, DifferForEveryRun) {
    const std::string first = runner::unique_group_name();
    const std::string second = runner::unique_group_name();
    EXPECT_NE(first, second);
    EXPECT_TRUE(group_name_shape(first)) << first;
    EXPECT_TRUE(group_name_shape(second)) << second;
}

std::string with_pid(std::string text) {
    const std::string mark = "{pid}", pid = std::to_string(::getpid());
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + pid.size()))
        text.replace(at, mark.size(), pid);
    return text;
}

// A temporary folder standing in for the control-group file systems: a
// group is a subfolder and its files plain files. What the kernel would
// have made in a group is there only where a test makes it.
class FakeHierarchy : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/judge-runner-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string at(const std::string& relative) const { return root_ + "/" + relative; }
    void folder(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }
    void file(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        std::ofstream(at(relative)) << text;
    }
    std::string text_of(const std::string& relative) const { return runner::read_small_file(at(relative)); }

    // Everything in the folder, in order of path, a line each: "folder/"
    // or "file=text".
    std::string listing() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
            const std::string relative = std::filesystem::relative(entry.path(), root_).string();
            lines.push_back(entry.is_directory() ? relative + "/" : relative + "=" + text_of(relative));
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    std::vector<runner::Hierarchy> version_one() const {
        return {{Controller::kMemory, 1, at("memory")}, {Controller::kPids, 1, at("pids")},
                {Controller::kCpu, 1, at("cpuacct")}};
    }
    std::vector<runner::Hierarchy> version_two() const {
        return {{Controller::kMemory, 2, at("judge")}, {Controller::kPids, 2, at("judge")},
                {Controller::kCpu, 2, at("judge")}};
    }

    std::string root_;
};

constexpr char kRun[] = "judge-run-1-00000000000000ab";

struct LimitCase {
    const char* name;
    int version;
    bool swap_accounted; // the hierarchy's groups have the swap limit files
    std::int64_t memory_bytes;
    const char* files;   // everything in the folder afterwards
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.name; }

class RunGroupFiles : public FakeHierarchy, public testing::WithParamInterface<LimitCase> {};

// Every file a run writes to its groups, with its value: the limits, then
// the runner's child joining.
TEST_P(RunGroupFiles, HoldEveryLimitAndTheJoiningProcess) {
    const LimitCase& row = GetParam();
    if (row.version == 1) {
        for (const char* name : {"memory", "pids", "cpuacct"}) folder(name);
        if (row.swap_accounted) file("memory/memory.memsw.limit_in_bytes", "9223372036854771712\n");
    } else {
        folder("judge");
        if (row.swap_accounted) file("judge/memory.swap.max", "max\n");
    }
    runner::RunGroups groups;
    ASSERT_TRUE(groups.create(row.version == 1 ? version_one() : version_two(), kRun, row.memory_bytes, 7))
        << groups.problems();
    EXPECT_EQ(groups.problems(), "");
    for (Controller controller : {Controller::kMemory, Controller::kPids, Controller::kCpu})
        EXPECT_TRUE(groups.has(controller));
    ASSERT_TRUE(groups.join());
    EXPECT_EQ(listing(), with_pid(row.files));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RunGroupFiles,
    testing::Values(
        LimitCase{"v1_swap_accounted", 1, true, 64 << 20,
                  "cpuacct/\n"
                  "cpuacct/judge-run-1-00000000000000ab/\n"
                  "cpuacct/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "memory/\n"
                  "memory/judge-run-1-00000000000000ab/\n"
                  "memory/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "memory/judge-run-1-00000000000000ab/memory.limit_in_bytes=67108864\n"
                  "memory/judge-run-1-00000000000000ab/memory.memsw.limit_in_bytes=67108864\n"
                  "memory/memory.memsw.limit_in_bytes=9223372036854771712\n\n"
                  "pids/\n"
                  "pids/judge-run-1-00000000000000ab/\n"
                  "pids/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "pids/judge-run-1-00000000000000ab/pids.max=7\n"},
        LimitCase{"v1_without_swap_accounting", 1, false, 64 << 20,
                  "cpuacct/\n"
                  "cpuacct/judge-run-1-00000000000000ab/\n"
                  "cpuacct/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "memory/\n"
                  "memory/judge-run-1-00000000000000ab/\n"
                  "memory/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "memory/judge-run-1-00000000000000ab/memory.limit_in_bytes=67108864\n"
                  "pids/\n"
                  "pids/judge-run-1-00000000000000ab/\n"
                  "pids/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "pids/judge-run-1-00000000000000ab/pids.max=7\n"},
        // One folder holds all three controllers, made once and joined once.
        LimitCase{"v2_swap_accounted", 2, true, 64 << 20,
                  "judge/\n"
                  "judge/judge-run-1-00000000000000ab/\n"
                  "judge/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "judge/judge-run-1-00000000000000ab/memory.max=67108864\n"
                  "judge/judge-run-1-00000000000000ab/memory.swap.max=0\n"
                  "judge/judge-run-1-00000000000000ab/pids.max=7\n"
                  "judge/memory.swap.max=max\n\n"},
        LimitCase{"v2_without_swap_accounting", 2, false, 64 << 20,
                  "judge/\n"
                  "judge/judge-run-1-00000000000000ab/\n"
                  "judge/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "judge/judge-run-1-00000000000000ab/memory.max=67108864\n"
                  "judge/judge-run-1-00000000000000ab/pids.max=7\n"},
        // No memory limit: the group is still made, to measure the run.
        LimitCase{"v2_no_memory_limit", 2, true, 0,
                  "judge/\n"
                  "judge/judge-run-1-00000000000000ab/\n"
                  "judge/judge-run-1-00000000000000ab/cgroup.procs={pid}\n"
                  "judge/judge-run-1-00000000000000ab/pids.max=7\n"
                  "judge/memory.swap.max=max\n\n"}),
    [](const testing::TestParamInfo<LimitCase>& param_info) { return std::string(param_info.param.name); });

// What is in the memory hierarchy's place before the run's group is made.
enum class Planted { kNothing, kNoHierarchy, kFileForHierarchy, kEmptyGroup, kGroupHoldingAGroup };

struct MakeCase {
    const char* name;
    Planted planted;
    bool created;
    bool memory;      // has(kMemory) afterwards
};

void PrintTo(const MakeCase& row, std::ostream* out) { *out << row.name; }

class MakingGroups : public FakeHierarchy, public testing::WithParamInterface<MakeCase> {};

// A limit is kept or the run is a judge error, with nothing of it left:
// never a run without the limit.
TEST_P(MakingGroups, KeepTheLimitOrFail) {
    const MakeCase& row = GetParam();
    const std::string name = runner::unique_group_name();
    folder("cpuacct");
    folder("pids");
    switch (row.planted) {
    case Planted::kNothing: folder("memory"); break;
    case Planted::kNoHierarchy: break;
    case Planted::kFileForHierarchy: file("memory", ""); break;
    case Planted::kEmptyGroup: folder("memory/" + name); break;
    case Planted::kGroupHoldingAGroup: folder("memory/" + name + "/child"); break;
    }
    runner::RunGroups groups;
    const std::vector<runner::Hierarchy> hierarchies = {{Controller::kCpu, 1, at("cpuacct")},
                                                        {Controller::kMemory, 1, at("memory")},
                                                        {Controller::kPids, 1, at("pids")}};
    EXPECT_EQ(groups.create(hierarchies, name, 1 << 20, 3), row.created) << groups.problems();
    EXPECT_EQ(groups.has(Controller::kMemory), row.memory);
    EXPECT_EQ(text_of("memory/" + name + "/memory.limit_in_bytes"), row.memory ? "1048576" : "");
    EXPECT_EQ(groups.has(Controller::kCpu), row.created);
    EXPECT_EQ(groups.has(Controller::kPids), row.created);
    if (row.created) {
        EXPECT_EQ(groups.problems(), "");
    } else {
        EXPECT_NE(groups.problems().find(at("memory/" + name)), std::string::npos) << groups.problems();
        EXPECT_FALSE(std::filesystem::exists(at("cpuacct/" + name)));
        EXPECT_FALSE(std::filesystem::exists(at("pids/" + name)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, MakingGroups,
    testing::Values(MakeCase{"new", Planted::kNothing, true, true},
                    // ENOENT: the caller has no group there, the controller is absent.
                    MakeCase{"no_hierarchy", Planted::kNoHierarchy, true, false},
                    MakeCase{"other_mkdir_error", Planted::kFileForHierarchy, false, false},
                    MakeCase{"stale_empty_group", Planted::kEmptyGroup, true, true},
                    MakeCase{"stale_group_in_use", Planted::kGroupHoldingAGroup, false, false}),
    [](const testing::TestParamInfo<MakeCase>& param_info) { return std::string(param_info.param.name); });

// Waits up to 5 s for a child; SIGKILLs and reaps it when it is still
// there. Its wait status, with -1 when it had to be killed here.
int reaped_status(pid_t child) {
    for (int tries = 0; tries < 500; ++tries) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

class RemovingGroups : public FakeHierarchy, public testing::WithParamInterface<int> {};

// A process left in a group is killed; a group that cannot go is named.
TEST_P(RemovingGroups, KillWhatIsListedAndNameWhatStays) {
    const int version = GetParam();
    folder("pids");
    folder("cpuacct");
    runner::RunGroups groups;
    ASSERT_TRUE(groups.create({{Controller::kPids, version, at("pids")}, {Controller::kCpu, version, at("cpuacct")}},
                              kRun, 0, 5));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;) ::pause();
    }
    // The pids group's folder keeps its files (in a real group they go
    // with it); the CPU group's is empty and goes.
    file(std::string("pids/") + kRun + (version == 1 ? "/tasks" : "/cgroup.procs"), std::to_string(child) + "\n");
    EXPECT_FALSE(groups.remove());
    const int status = reaped_status(child);
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_NE(groups.problems().find("cannot remove " + at(std::string("pids/") + kRun)), std::string::npos)
        << groups.problems();
    EXPECT_FALSE(std::filesystem::exists(at(std::string("cpuacct/") + kRun)));
    EXPECT_FALSE(groups.has(Controller::kPids));
}

INSTANTIATE_TEST_SUITE_P(Versions, RemovingGroups, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& param_info) {
                             return "v" + std::to_string(param_info.param);
                         });

// The groups a killed runner left: only those of a runner gone from here,
// empty, and older than a run could be without holding a process.
TEST_F(FakeHierarchy, AbandonedGroupsGoAndNoOtherOnes) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(reaped_status(child), 0);
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    const std::int64_t now = ::time(nullptr);
    struct Row {
        std::string name;
        bool old, holds_a_file, stays;
    };
    const Row rows[] = {{"judge-run-" + dead + "-00000000000000aa", true, false, false},
                        {"judge-run-" + dead + "-00000000000000bb", false, false, true},
                        {"judge-run-" + alive + "-00000000000000cc", true, false, true},
                        {"judge-run-" + dead + "-00000000000000dd", true, true, true},
                        {"judge-runner", true, false, true},
                        {"other-" + dead, true, false, true}};
    for (const Row& row : rows) {
        folder("pids/" + row.name);
        if (row.holds_a_file) file("pids/" + row.name + "/tasks", "");
        const timespec times[2] = {{now - 600, 0}, {row.old ? now - 2 * runner::kAbandonedAfterSeconds : now, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at("pids/" + row.name).c_str(), times, 0), 0);
    }
    runner::remove_abandoned_groups(at("pids"), now);
    for (const Row& row : rows) EXPECT_EQ(std::filesystem::exists(at("pids/" + row.name)), row.stays) << row.name;
}

struct EnableCase {
    const char* name;
    bool hierarchy_root;
    std::vector<Controller> controllers;
    const char* enabled;        // cgroup.subtree_control before
    Planted runner_group;       // kNothing, kEmptyGroup (another runner's) or kFileForHierarchy (in the way)
    bool ready;
    const char* files;          // everything in the folder afterwards
};

void PrintTo(const EnableCase& row, std::ostream* out) { *out << row.name; }

class EnablingVersionTwo : public FakeHierarchy, public testing::WithParamInterface<EnableCase> {};

TEST_P(EnablingVersionTwo, MovesOutOfTheGroupThenEnablesWhatIsMissing) {
    const EnableCase& row = GetParam();
    file("judge/cgroup.subtree_control", row.enabled);
    if (row.runner_group == Planted::kEmptyGroup) folder("judge/judge-runner");
    if (row.runner_group == Planted::kFileForHierarchy) file("judge/judge-runner", "");
    EXPECT_EQ(runner::enable_unified(at("judge"), row.hierarchy_root, row.controllers), row.ready);
    EXPECT_EQ(listing(), with_pid(row.files));
}

const std::vector<Controller> kAll = {Controller::kMemory, Controller::kPids, Controller::kCpu};

INSTANTIATE_TEST_SUITE_P(
    Groups, EnablingVersionTwo,
    testing::Values(
        EnableCase{"child_group", false, kAll, "", Planted::kNothing, true,
                   "judge/\njudge/cgroup.subtree_control=+memory +pids +cpu\njudge/judge-runner/\n"
                   "judge/judge-runner/cgroup.procs={pid}\n"},
        EnableCase{"runner_group_of_another_runner", false, kAll, "", Planted::kEmptyGroup, true,
                   "judge/\njudge/cgroup.subtree_control=+memory +pids +cpu\njudge/judge-runner/\n"
                   "judge/judge-runner/cgroup.procs={pid}\n"},
        EnableCase{"only_the_missing", false, kAll, "io memory\n", Planted::kNothing, true,
                   "judge/\njudge/cgroup.subtree_control=+pids +cpu\njudge/judge-runner/\n"
                   "judge/judge-runner/cgroup.procs={pid}\n"},
        EnableCase{"only_those_needed", false, {Controller::kPids}, "", Planted::kNothing, true,
                   "judge/\njudge/cgroup.subtree_control=+pids\njudge/judge-runner/\n"
                   "judge/judge-runner/cgroup.procs={pid}\n"},
        EnableCase{"enabled_already", false, kAll, "cpu memory pids\n", Planted::kNothing, true,
                   "judge/\njudge/cgroup.subtree_control=cpu memory pids\n\n"},
        // The root may hold processes: the caller stays.
        EnableCase{"hierarchy_root", true, kAll, "", Planted::kNothing, true,
                   "judge/\njudge/cgroup.subtree_control=+memory +pids +cpu\n"},
        EnableCase{"cannot_move", false, kAll, "", Planted::kFileForHierarchy, false,
                   "judge/\njudge/cgroup.subtree_control=\njudge/judge-runner=\n"}),
    [](const testing::TestParamInfo<EnableCase>& param_info) { return std::string(param_info.param.name); });

// The mounts and /proc/self/cgroup of a runner in a v2 group with memory
// and pids, and in a v1 CPU accounting hierarchy, all in the folder.
class ReadyingHierarchies : public FakeHierarchy {
protected:
    std::vector<runner::Hierarchy> found() const {
        const std::string mounts = "cgroup2 " + at("v2") + " cgroup2 rw 0 0\ncgroup " + at("cpuacct") +
                                   " cgroup rw,cpuacct 0 0\n";
        return runner::hierarchies_for(mounts, "2:cpuacct:/\n0::/judge.service\n");
    }
    void SetUp() override {
        FakeHierarchy::SetUp();
        file("v2/judge.service/cgroup.controllers", "io memory pids\n");
        file("v2/judge.service/cgroup.subtree_control", "");
        folder("cpuacct");
    }
};

TEST_F(ReadyingHierarchies, VersionTwoEnabledForTheRunsGroups) {
    EXPECT_EQ(describe(found()), "memory v2 " + at("v2/judge.service") + "\npids v2 " + at("v2/judge.service") +
                                     "\ncpu v1 " + at("cpuacct") + "\n");
    EXPECT_EQ(text_of("v2/judge.service/judge-runner/cgroup.procs"), std::to_string(::getpid()));
    EXPECT_EQ(text_of("v2/judge.service/cgroup.subtree_control"), "+memory +pids");
}

TEST_F(ReadyingHierarchies, VersionOneWhereVersionTwoCannotBeReadied) {
    file("v2/judge.service/judge-runner", "");
    EXPECT_EQ(describe(found()), "cpu v1 " + at("cpuacct") + "\n");
}

} // namespace
