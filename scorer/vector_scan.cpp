#include "vector_scan.hpp"

namespace scorer {

// Asked anew on each call (the scorer asks once): a function-local static
// would need the C++ run-time library's guard, which the scorer does not
// otherwise link.
bool vector_scan_available() {
#ifdef TICKET_VECTOR_SCAN
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

}  // namespace scorer
