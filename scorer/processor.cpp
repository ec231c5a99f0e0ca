/*
 * Gathers the processor's raw words and turns them into yes-or-no features, in two separate steps.
 * read_cpuid_words alone touches the hardware; decode_features depends only on the words it is
 * given. A word that was not read stays zero, and so decodes as an absent feature.
 */
#include "processor.hpp"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define TICKET_HAS_CPUID 1
#endif

namespace scorer {

namespace {

constexpr std::uint32_t kLeaf1EcxPopcnt = 1u << 23;
constexpr std::uint32_t kLeaf1EcxOsxsave = 1u << 27;
constexpr std::uint32_t kLeaf7EbxBmi1 = 1u << 3;
constexpr std::uint32_t kLeaf7EbxAvx2 = 1u << 5;
constexpr std::uint32_t kLeaf7EbxBmi2 = 1u << 8;
constexpr std::uint64_t kXcr0SseAndAvxState = 0b110;
constexpr unsigned kZen3Family = 0x19;

bool has(std::uint32_t word, std::uint32_t bit) { return (word & bit) != 0; }

// The family as the manuals define it: the base family, plus the extended
// one when the base is 0xF.
unsigned family_of(std::uint32_t leaf1_eax) {
    // Base 0xF with extended 0xA gives 0xF + 0xA = 0x19, which is kZen3Family.
    const unsigned base = (leaf1_eax >> 8) & 0xF;
    return base == 0xF ? base + ((leaf1_eax >> 20) & 0xFF) : base;
}

// The vendor's 12 characters have no terminating NUL, hence a compare of fixed length.
bool is_amd_design(const char* vendor) {
    return std::memcmp(vendor, "AuthenticAMD", 12) == 0 || std::memcmp(vendor, "HygonGenuine", 12) == 0;
}

}  // namespace

CpuidWords read_cpuid_words() {
    CpuidWords words;
#ifdef TICKET_HAS_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    const unsigned max_leaf = eax;
    std::memcpy(words.vendor, &ebx, 4);
    std::memcpy(words.vendor + 4, &edx, 4);
    std::memcpy(words.vendor + 8, &ecx, 4);
    if (max_leaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        words.leaf1_eax = eax;
        words.leaf1_ecx = ecx;
    }
    // CPUID may answer a leaf past the highest with another leaf's data, so such a leaf is not
    // asked for.
    if (max_leaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        words.leaf7_ebx = ebx;
    }
    // XGETBV is an invalid instruction unless the system has turned XSAVE on.
    if (has(words.leaf1_ecx, kLeaf1EcxOsxsave)) {
        unsigned low = 0, high = 0;
        // ECX = 0 selects XCR0, which comes back in two halves: EDX high, EAX low.
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        words.xcr0 = std::uint64_t{high} << 32 | low;
    }
#endif
    return words;
}

ProcessorFeatures decode_features(const CpuidWords& words) {
    ProcessorFeatures features;
    features.avx2 = has(words.leaf7_ebx, kLeaf7EbxAvx2);
    features.bmi1 = has(words.leaf7_ebx, kLeaf7EbxBmi1);
    features.bmi2 = has(words.leaf7_ebx, kLeaf7EbxBmi2);
    features.popcnt = has(words.leaf1_ecx, kLeaf1EcxPopcnt);
    // Both state bits are required: an xcr0 of 0b011 has only the SSE one and fails.
    features.ymm_state = has(words.leaf1_ecx, kLeaf1EcxOsxsave) &&
                         (words.xcr0 & kXcr0SseAndAvxState) == kXcr0SseAndAvxState;
    // The family counts only together with the vendor: Intel's family 6 is below 0x19 too.
    features.slow_bit_deposit = is_amd_design(words.vendor) && family_of(words.leaf1_eax) < kZen3Family;
    return features;
}

}  // namespace scorer
