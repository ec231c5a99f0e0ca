// Every way the scorer can read tickets, for the tests and the fuzz target
// that run them all: the portable reader, and the vector path with each of
// its ways of counting plain numbers and of cutting a ticket's ends.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "scorer.hpp"

namespace reference {

inline std::vector<scorer::ScanPath> every_scan_path() {
    std::vector<scorer::ScanPath> paths{scorer::kPortablePath};
    for (const auto counting : {scorer::Counting::kBitPlanes, scorer::Counting::kLookup})
        for (const auto cutting : {scorer::Cutting::kBitDeposit, scorer::Cutting::kClearLowestBits})
            paths.push_back({true, counting, cutting});
    return paths;
}

inline bool host_runs(const scorer::ScanPath& path) {
    return !path.vector || scorer::vector_path_runs_on(scorer::detect_processor());
}

inline std::string name_of(const scorer::ScanPath& path) {
    if (!path.vector) return "portable";
    return std::string("vector, ") + (path.counting == scorer::Counting::kBitPlanes ? "bit planes" : "look-up") +
           ", " + (path.cutting == scorer::Cutting::kBitDeposit ? "bit deposit" : "clearing lowest bits");
}

inline constexpr char kNoVectorPath[] =
    "this processor or build has no vector path (it needs x86-64 with AVX2, BMI1, BMI2, POPCNT and the "
    "YMM state enabled)";

}  // namespace reference

namespace scorer {
// How GoogleTest names a path in its messages.
inline void PrintTo(const ScanPath& path, std::ostream* out) { *out << reference::name_of(path); }
}  // namespace scorer
