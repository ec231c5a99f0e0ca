/*
 * Hands named files to a command as open descriptors, and moves named files from one folder to
 * another. The first job ends in an exec, so it returns only with a message. The second tries a
 * plain rename for each name and falls back to a copy when the folders are on different file
 * systems. Messages take their reason from errno, so they have to be built before another call
 * changes it.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "system.hpp"

namespace runner {

namespace {

std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Copies from_path into a fresh file in to's folder, then renames it over
// to_path.
std::string copy_over(const std::string& from_path, const std::string& to_dir, const std::string& to_path) {
    const int source = ::open(from_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return failure("cannot open", from_path);
    std::string temporary = to_dir + "/.judge-XXXXXX";
    const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0) {
        ::close(source);
        return failure("cannot make a file in", to_dir);
    }
    // mkostemp creates the file with mode 0600; this lets other users read the placed file.
    bool ok = ::fchmod(target, 0644) == 0;
    char chunk[1 << 16];
    while (ok) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is the end of the source and counts as success, while a negative result marks
            // the copy as failed.
            ok = got == 0;
            break;
        }
        ok = write_all(target, chunk, static_cast<std::size_t>(got));
    }
    // close comes first in the expression so that it runs even after a failed copy.
    ok = ::close(target) == 0 && ok;
    ::close(source);
    if (!ok || ::rename(temporary.c_str(), to_path.c_str()) != 0) {
        // Built before the unlink, which could overwrite errno.
        const std::string message = failure("cannot write", to_path);
        ::unlink(temporary.c_str());
        return message;
    }
    ::unlink(from_path.c_str());
    return {};
}

} // namespace

std::string run_with_files(const std::vector<std::string>& files, const std::vector<std::string>& command) {
    int next = 3;
    for (const std::string& file : files) {
        // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; it is cleared once the
        // file proves regular. Without O_CLOEXEC the descriptor survives the exec.
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        struct stat info{};
        if (fd < 0) return failure("cannot open", file);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return "not a regular file: " + file;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // If the open gave 5 while next is 3, the file is duplicated onto 3 and 5 is closed.
        if (fd != next && (::dup2(fd, next) != next || ::close(fd) != 0)) return failure("cannot open", file);
        ++next;
    }
    std::vector<char*> argv;
    std::vector<std::string> words = command;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    return failure("cannot run", command[0]);
}

std::string place_files(const std::string& from, const std::string& to, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::string from_path = from + "/" + name;
        const std::string to_path = to + "/" + name;
        if (::access(from_path.c_str(), F_OK) != 0) continue; // nothing to place
        if (::rename(from_path.c_str(), to_path.c_str()) == 0) continue;
        if (errno != EXDEV) return failure("cannot place", to_path);
        const std::string problem = copy_over(from_path, to, to_path);
        // The first failure ends the loop, and names already placed stay placed.
        if (!problem.empty()) return problem;
    }
    return {};
}

} // namespace runner
