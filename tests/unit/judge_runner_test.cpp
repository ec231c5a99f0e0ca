// The runner's pure parts: the meta file it writes for the driver, the
// report line of the sandbox's first process, and finding the control-group
// hierarchies in a mounts table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "control_groups.hpp"
#include "inside.hpp"
#include "meta.hpp"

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
// apart or together), a v2 mount that delegates nothing, the caller in a
// memory group of its own.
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

// Keeps the order of the list, so the expected texts also fix it: memory, pids, cpu.
std::string describe(const std::vector<runner::Hierarchy>& found) {
    std::string text;
    for (const runner::Hierarchy& h : found) {
        const char* name = h.controller == Controller::kMemory ? "memory" : h.controller == Controller::kPids ? "pids" : "cpu";
        text += std::string(name) + " v" + std::to_string(h.version) + " " + h.parent + "\n";
    }
    return text;
}

TEST(Hierarchies, VersionOneBelowTheCallersOwnGroups) {
    // The empty third argument means v2 delegates nothing, so all three come from v1. The path "/"
    // adds no trailing slash to the mount point.
    EXPECT_EQ(describe(runner::find_hierarchies(kMixedMounts, kMixedSelf, "")),
              "memory v1 /sys/fs/cgroup/memory/jobs/one\n"
              "pids v1 /sys/fs/cgroup/pids\n"
              "cpu v1 /sys/fs/cgroup/cpu,cpuacct\n");
}

TEST(Hierarchies, VersionTwoWhereItIsDelegated) {
    // Delegated pids moves to v2 although a v1 pids mount exists; hugetlb yields no entry.
    EXPECT_EQ(describe(runner::find_hierarchies(kMixedMounts, kMixedSelf, "pids hugetlb\n")),
              "memory v1 /sys/fs/cgroup/memory/jobs/one\n"
              "pids v2 /sys/fs/cgroup/unified\n"
              "cpu v1 /sys/fs/cgroup/cpu,cpuacct\n");
    const char mounts[] = "cgroup2 /sys/fs/cgroup cgroup2 rw,nosuid 0 0\n";
    const char self[] = "0::/user.slice/judge.service\n";
    ASSERT_EQ(runner::unified_group(mounts, self), "/sys/fs/cgroup/user.slice/judge.service");
    EXPECT_EQ(describe(runner::find_hierarchies(mounts, self, "cpu memory pids\n")),
              "memory v2 /sys/fs/cgroup/user.slice/judge.service\n"
              "pids v2 /sys/fs/cgroup/user.slice/judge.service\n"
              "cpu v2 /sys/fs/cgroup/user.slice/judge.service\n");
}

TEST(Hierarchies, NoneWithoutMountsOrDelegation) {
    EXPECT_EQ(describe(runner::find_hierarchies("proc /proc proc rw 0 0\n", kMixedSelf, "")), "");
    // A v2 mount whose group delegates nothing gives nothing either.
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

} // namespace
