// The scorer's choice of path from the processor's CPUID and XGETBV words,
// for processors of every vendor: the vector path wherever AVX2, BMI1, BMI2
// and POPCNT are there and the system saves the YMM state; bit deposit
// except on AMD's and Hygon's designs before Zen 3.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "processor.hpp"
#include "scan_paths.hpp"
#include "scorer.hpp"

namespace {

constexpr std::uint32_t kPopcnt = 1u << 23, kOsxsave = 1u << 27, kAvx = 1u << 28;
constexpr std::uint32_t kBmi1 = 1u << 3, kAvx2 = 1u << 5, kBmi2 = 1u << 8;
constexpr std::uint32_t kAllLeaf1 = kPopcnt | kOsxsave | kAvx, kAllLeaf7 = kBmi1 | kAvx2 | kBmi2;
constexpr std::uint64_t kX87SseAvxState = 0b111;

struct Processor {
    const char* name;
    const char* vendor;
    std::uint32_t leaf1_eax;  // family in bits 8-11, extended family in bits 20-27
    std::uint32_t leaf1_ecx;
    std::uint32_t leaf7_ebx;
    std::uint64_t xcr0;
    const char* path;  // as reference::name_of gives it
};

constexpr char kFast[] = "vector, bit planes, bit deposit";
constexpr char kSlow[] = "vector, bit planes, clearing lowest bits";

const Processor kProcessors[] = {
    {"intel_haswell", "GenuineIntel", 0x000306C3, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kFast},
    {"amd_zen2_family_17", "AuthenticAMD", 0x00830F10, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kSlow},
    {"amd_zen3_family_19", "AuthenticAMD", 0x00A20F10, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kFast},
    {"amd_zen4_family_19", "AuthenticAMD", 0x00A10F11, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kFast},
    {"hygon_dhyana_family_18", "HygonGenuine", 0x00900F01, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kSlow},
    {"zhaoxin", "  Shanghai  ", 0x000107B5, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kFast},
    {"centaur", "CentaurHauls", 0x000006F2, kAllLeaf1, kAllLeaf7, kX87SseAvxState, kFast},
    {"amd_excavator_no_bmi2", "AuthenticAMD", 0x00600F20, kAllLeaf1, kAvx2 | kBmi1, kX87SseAvxState, "portable"},
    {"intel_nehalem_no_avx2", "GenuineIntel", 0x000106A5, kPopcnt, 0, 0, "portable"},
    {"no_popcnt", "GenuineIntel", 0x000306C3, kOsxsave | kAvx, kAllLeaf7, kX87SseAvxState, "portable"},
    {"no_bmi1", "GenuineIntel", 0x000306C3, kAllLeaf1, kAvx2 | kBmi2, kX87SseAvxState, "portable"},
    // AVX2 on the processor, but a system that does not save the YMM state.
    {"xsave_off", "GenuineIntel", 0x000306C3, kPopcnt | kAvx, kAllLeaf7, 0, "portable"},
    {"ymm_state_off", "GenuineIntel", 0x000306C3, kAllLeaf1, kAllLeaf7, 0b011, "portable"},
    {"sse_state_off", "AuthenticAMD", 0x00A20F10, kAllLeaf1, kAllLeaf7, 0b101, "portable"},
};

void PrintTo(const Processor& processor, std::ostream* out) { *out << processor.name; }

class ChoiceOfPath : public testing::TestWithParam<Processor> {};

TEST_P(ChoiceOfPath, FromTheFeatureBits) {
    const Processor& processor = GetParam();
    scorer::CpuidWords words;
    std::memcpy(words.vendor, processor.vendor, sizeof words.vendor);
    words.leaf1_eax = processor.leaf1_eax;
    words.leaf1_ecx = processor.leaf1_ecx;
    words.leaf7_ebx = processor.leaf7_ebx;
    words.xcr0 = processor.xcr0;
    const scorer::ScanPath path = scorer::choose_scan_path(scorer::decode_features(words));
#ifdef TICKET_VECTOR_SCAN
    EXPECT_EQ(reference::name_of(path), processor.path);
#else
    // A build without the vector path (Windows, other processors) always
    // takes the portable one.
    EXPECT_EQ(reference::name_of(path), "portable");
#endif
}

INSTANTIATE_TEST_SUITE_P(Processors, ChoiceOfPath, testing::ValuesIn(kProcessors),
                         [](const testing::TestParamInfo<Processor>& param) { return std::string(param.param.name); });

}  // namespace
