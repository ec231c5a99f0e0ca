// What the processor offers the scorer's vector path, read from CPUID and
// XGETBV directly, so that every vendor's processor is judged by its feature
// bits alone (the compiler's own feature test knows only two vendors).
#pragma once

#include <cstdint>

namespace scorer {

// The CPUID and XGETBV words that the choice rests on, as the processor
// gives them; all zero where a leaf is beyond the processor's highest.
struct CpuidWords {
    char vendor[12] = {};         // leaf 0: EBX, EDX, ECX
    std::uint32_t leaf1_eax = 0;  // family, model, stepping
    std::uint32_t leaf1_ecx = 0;  // POPCNT, OSXSAVE, AVX
    std::uint32_t leaf7_ebx = 0;  // BMI1, AVX2, BMI2 (sub-leaf 0)
    std::uint64_t xcr0 = 0;       // XGETBV(0), read only when OSXSAVE is set
};

struct ProcessorFeatures {
    bool avx2 = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool popcnt = false;
    // The operating system saves the YMM registers on a context switch
    // (OSXSAVE, and XCR0's SSE and AVX state bits): without it AVX2 code
    // would lose its registers' upper halves.
    bool ymm_state = false;
    // Bit deposit (pdep) in microcode, at hundreds of cycles: AMD's and
    // Hygon's designs before Zen 3 (family 0x19).
    bool slow_bit_deposit = false;
};

// Reads the words from this processor; all zero on any other than x86-64.
CpuidWords read_cpuid_words();

ProcessorFeatures decode_features(const CpuidWords& words);

inline ProcessorFeatures detect_processor() { return decode_features(read_cpuid_words()); }

}  // namespace scorer
