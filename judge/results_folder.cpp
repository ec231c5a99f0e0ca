#include "results_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace judge {

namespace {

std::string new_folder_pattern() {
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = temporary && *temporary ? temporary : "/tmp";
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) folder = resolved;
    return folder + "/ticket_judge.XXXXXX";
}

}  // namespace

ResultsFolder open_results(const std::string& given) {
    ResultsFolder results;
    if (given.empty()) {
        std::string pattern = new_folder_pattern();
        if (!::mkdtemp(pattern.data())) {
            results.problem = "cannot make a results folder like " + pattern + ": " + std::strerror(errno);
            return results;
        }
        results.path = pattern;
    } else {
        results.path = given;
        if (::mkdir(given.c_str(), 0755) != 0 && errno != EEXIST) {
            results.problem = "cannot make the results folder " + given + ": " + std::strerror(errno);
            return results;
        }
    }
    results.fd = ::open(results.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (results.fd < 0) {
        results.problem = "cannot open the results folder " + results.path + ": " + std::strerror(errno);
    } else if (::flock(results.fd, LOCK_EX | LOCK_NB) != 0) {
        results.problem = errno == EWOULDBLOCK ? "the results folder " + results.path + " is in use by another judging"
                                               : "cannot lock the results folder " + results.path;
    }
    return results;
}

}  // namespace judge
