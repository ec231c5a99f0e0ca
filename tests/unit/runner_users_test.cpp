// A run's own users: the user database looked up for them, the user
// namespace's maps as written, and the slots that runners take at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "run_users.hpp"

namespace {

TEST(UserDatabase, FindsAnIdByItsThirdField) {
    const std::string passwd = "root:x:0:0:root:/root:/bin/sh\n"
                               "judge:x:60001:100::/home/judge:/bin/sh\n"
                               "odd:x:600000:60000::/:/bin/false\n"
                               "broken line without fields\n";
    struct Row {
        unsigned id;
        bool found;
    };
    for (const Row row : {Row{0, true}, Row{60001, true}, Row{60000, false}, Row{6000, false}, Row{600000, true},
                          Row{100, false}})
        EXPECT_EQ(runner::has_id_entry(passwd, row.id), row.found) << row.id;
}

TEST(UserMaps, KeeperIsRootInsideAndTheProgram65534) {
    EXPECT_EQ(runner::user_map(60003, 60002), "0 60003 1\n65534 60002 1\n");
}

// Slots taken at once, in a lock folder of the test's own (root's alone,
// as the runner demands): no uid is in two of them, also between runners
// whose ranges start one uid apart.
class Slots : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "the lock folder must be root's";
        char name[] = "/tmp/run-users-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        if (!folder_.empty()) std::system(("rm -rf -- '" + folder_ + "'").c_str());
    }
    std::optional<runner::RunUsers> take(uid_t first) {
        std::string problem;
        std::optional<runner::RunUsers> users = runner::take_run_users(first, problem, folder_.c_str());
        EXPECT_TRUE(users) << problem;
        return users;
    }
    std::string folder_;
};

TEST_F(Slots, NoUidInTwoSlots) {
    // High in the range, where no user of this machine is.
    constexpr uid_t kFirst = 3'000'000'000U;
    std::optional<runner::RunUsers> a = take(kFirst), b = take(kFirst), c = take(kFirst + 1);
    ASSERT_TRUE(a && b && c);
    const uid_t ids[] = {a->program, a->keeper, b->program, b->keeper, c->program, c->keeper};
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    EXPECT_EQ(a->program, kFirst);
    EXPECT_EQ(a->keeper, kFirst + 1);
    // A slot released is taken again.
    const uid_t released = b->program;
    runner::release_run_users(*b);
    std::optional<runner::RunUsers> d = take(kFirst);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->program, released);
    for (auto* users : {&*a, &*c, &*d}) runner::release_run_users(*users);
}

TEST_F(Slots, RefusesALockFolderOthersMayWrite) {
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    std::string problem;
    EXPECT_FALSE(runner::take_run_users(3'000'000'000U, problem, folder_.c_str()));
    EXPECT_NE(problem.find("only root may write"), std::string::npos) << problem;
}

} // namespace
