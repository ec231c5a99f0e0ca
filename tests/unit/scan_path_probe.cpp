// Prints the path this processor gets, as the scorer chooses it, and the
// features it was chosen from: for the runs under emulated processors.
#include <cstdio>

#include "scan_paths.hpp"

int main() {
    const scorer::ProcessorFeatures cpu = scorer::detect_processor();
    std::printf("%s (avx2 %d, bmi1 %d, bmi2 %d, popcnt %d, ymm state %d, slow bit deposit %d)\n",
                reference::name_of(scorer::choose_scan_path(cpu)).c_str(), cpu.avx2, cpu.bmi1, cpu.bmi2, cpu.popcnt,
                cpu.ymm_state, cpu.slow_bit_deposit);
    return 0;
}
