// The folder a judging writes its cases' files into: the one given (made
// if missing) or a new one, held with a lock for the whole judging, so that
// two judgings at once never write into one folder.
#pragma once

#include <string>

#include "cases.hpp"

namespace judge {

// The files the judge writes for each case, in RESULTS/CASE/.
inline constexpr const char* kCaseFiles[] = {"output", "errors", "report", "meta"};

struct ResultsFolder {
    std::string path;
    int fd = -1;
    std::string problem;
};

// The folder given (made if missing; a link there is refused, so that a
// folder planted by another user is not written through) or, when none is
// given, a new one in the temporary folder; locked either way.
ResultsFolder open_results(const std::string& given);

// Why the results may not be written, or empty: a case whose folder there
// would be the cases folder itself (-d naming its parent, say).
std::string check_no_case_is_the_cases(int results_fd, const CasesFolder& cases);

// Removes a results folder the judge made, with what it placed in it.
void remove_results(const ResultsFolder& results, const CasesFolder& cases);

// Writes text as the file at path through a new file beside it renamed
// over the name: whatever has that name (a link, another's file, a hard
// link to one) is replaced, never written through. False on failure.
bool write_replacing(const std::string& path, const std::string& text);

}  // namespace judge
