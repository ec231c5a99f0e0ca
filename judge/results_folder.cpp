#include "results_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sandbox_layout.hpp"
#include "system.hpp"

namespace judge {

namespace {

std::string new_folder_pattern() {
    const std::string folder = temporary_folder();
    const std::string real = real_path(folder);
    return (real.empty() ? folder : real) + "/ticket_judge.XXXXXX";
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
    results.fd = ::open(results.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (results.fd < 0) {
        results.problem = errno == ELOOP || errno == ENOTDIR
                              ? "the results folder " + results.path + " is not a folder (a link is not taken)"
                              : "cannot open the results folder " + results.path + ": " + std::strerror(errno);
    } else if (::flock(results.fd, LOCK_EX | LOCK_NB) != 0) {
        results.problem = errno == EWOULDBLOCK ? "the results folder " + results.path + " is in use by another judging"
                                               : "cannot lock the results folder " + results.path;
    }
    return results;
}

std::string check_no_case_is_the_cases(int results_fd, const CasesFolder& cases) {
    struct stat folder {};
    if (::fstat(cases.fd, &folder) != 0) return "cannot read the cases folder";
    for (const Case& one : cases.cases) {
        struct stat info {};
        if (::fstatat(results_fd, one.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == folder.st_dev &&
            info.st_ino == folder.st_ino)
            return "the results folder's " + one.shown + " is the cases folder itself, which is never written";
    }
    return {};
}

void remove_results(const ResultsFolder& results, const CasesFolder& cases) {
    if (results.fd < 0) return;
    for (const Case& one : cases.cases) {
        const int folder = ::openat(results.fd, one.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        for (const char* name : kCaseFiles) ::unlinkat(folder, name, 0);
        ::close(folder);
        ::unlinkat(results.fd, one.name.c_str(), AT_REMOVEDIR);
    }
    ::rmdir(results.path.c_str());
}

bool write_replacing(const std::string& path, const std::string& text) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".ticket_judge-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool written = runner::write_all(fd, text);
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace judge
