#include "vector_scan.hpp"

#ifdef TICKET_VECTOR_SCAN
#include <cpuid.h>

#include <cstring>
#endif

namespace scorer {

// Asked anew on each call (the scorer asks once): a function-local static
// would need the C++ run-time library's guard, which the scorer does not
// otherwise link.
bool vector_scan_available() {
#ifdef TICKET_VECTOR_SCAN
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

bool bit_deposit_fast() {
#ifdef TICKET_VECTOR_SCAN
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return false;
    char vendor[12];
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    const bool amd_design = std::memcmp(vendor, "AuthenticAMD", 12) == 0 || std::memcmp(vendor, "HygonGenuine", 12) == 0;
    if (!amd_design) return true;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    // The family as the manuals define it: the base family, plus the
    // extended one when the base is 0xF. Zen 3 is family 0x19.
    constexpr unsigned kZen3Family = 0x19;
    const unsigned base_family = (eax >> 8) & 0xF;
    const unsigned family = base_family == 0xF ? base_family + ((eax >> 20) & 0xFF) : base_family;
    return family >= kZen3Family;
#else
    return false;
#endif
}

}  // namespace scorer
