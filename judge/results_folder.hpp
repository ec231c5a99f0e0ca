// The folder a judging writes its cases' files into: the one given (made
// if missing) or a new one, held with a lock for the whole judging, so that
// two judgings at once never write into one folder.
#pragma once

#include <string>

namespace judge {

struct ResultsFolder {
    std::string path;
    int fd = -1;
    std::string problem;
};

ResultsFolder open_results(const std::string& given);

}  // namespace judge
