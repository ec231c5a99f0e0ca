// Each program's write loop under a write call that takes fewer bytes than
// asked and fails with EINTR and EAGAIN in between: every byte arrives once,
// in order; a call that takes nothing, or fails for good, ends the loop with
// its error.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "file_io.hpp"
#include "std_streams.hpp"
#include "stingy_write.hpp"

namespace {

using RawWrite = std::function<long(const char*, std::size_t)>;
using WriteLoop = std::function<int(const char*, std::size_t, RawWrite, std::function<void()>)>;

struct Program {
    const char* name;
    WriteLoop write_all;
};

const Program kPrograms[] = {
    {"ticket_scorer", [](const char* d, std::size_t n, RawWrite w, std::function<void()> a) {
         return scorer::write_all(d, n, w, a);
     }},
    {"answer_checker", [](const char* d, std::size_t n, RawWrite w, std::function<void()> a) {
         return checker::write_all(d, n, w, a);
     }},
};

class WriteLoops : public testing::TestWithParam<Program> {};

TEST_P(WriteLoops, EveryByteArrivesOnceInOrder) {
    const std::string text = reference::bytes_to_write();
    std::string taken;
    int calls = 0, waits = 0;
    EXPECT_EQ(GetParam().write_all(text.data(), text.size(), reference::StingyWrite{&taken, &calls}, [&] { ++waits; }),
              0);
    EXPECT_TRUE(taken == text) << "took " << taken.size() << " of " << text.size() << " bytes";
    EXPECT_GT(waits, 0);
}

TEST_P(WriteLoops, AWriteThatTakesNothingOrFailsForGoodEndsIt) {
    const RawWrite nothing = [](const char*, std::size_t) { return 0L; };
    const RawWrite full = [](const char*, std::size_t) {
        errno = ENOSPC;
        return -1L;
    };
    EXPECT_EQ(GetParam().write_all("x", 1, nothing, [] {}), EIO);
    EXPECT_EQ(GetParam().write_all("x", 1, full, [] {}), ENOSPC);
}

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

INSTANTIATE_TEST_SUITE_P(Programs, WriteLoops, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
