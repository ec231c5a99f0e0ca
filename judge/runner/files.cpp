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

// A folder opened so that it is the folder itself, not a link to one: a
// case folder swapped for a link is refused, never followed.
int open_folder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Copies name from one folder into a fresh file of the other's, then
// renames it over the name there (the folders are on two file systems).
std::string copy_over(int from, int to, const std::string& name, const std::string& shown) {
    const int source = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return failure("cannot open", shown);
    std::string temporary;
    int target = -1;
    for (int attempt = 0; target < 0 && attempt < 100; ++attempt) {
        temporary = ".judge-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        target = ::openat(to, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (target < 0 && errno != EEXIST) break;
    }
    if (target < 0) {
        ::close(source);
        return failure("cannot make a file beside", shown);
    }
    bool ok = ::fchmod(target, 0644) == 0 && copy_contents(source, target);
    ok = ::close(target) == 0 && ok;
    ::close(source);
    if (!ok || ::renameat(to, temporary.c_str(), to, name.c_str()) != 0) {
        const std::string message = failure("cannot write", shown);
        ::unlinkat(to, temporary.c_str(), 0);
        return message;
    }
    ::unlinkat(from, name.c_str(), 0);
    return {};
}

// Moves one name, or removes the older file of that name where the run
// left none.
std::string place_one(int from, int to, const std::string& name, const std::string& shown) {
    struct stat info{};
    if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (::unlinkat(to, name.c_str(), 0) != 0 && errno != ENOENT) return failure("cannot remove", shown);
        return {};
    }
    if (::renameat(from, name.c_str(), to, name.c_str()) == 0) return {};
    if (errno != EXDEV) return failure("cannot place", shown);
    return copy_over(from, to, name, shown);
}

} // namespace

bool copy_contents(int source, int target) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        if (!write_all(target, chunk, static_cast<std::size_t>(got))) return false;
    }
}

int open_in_folder(const std::string& path, int flags) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dir = open_folder(folder);
    if (dir < 0) return -1;
    const int fd = ::openat(dir, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(dir);
    errno = error;
    return fd;
}

std::string run_with_files(const std::vector<std::string>& files, const std::vector<std::string>& command) {
    int next = 3;
    for (const std::string& file : files) {
        const int fd = open_in_folder(file, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        struct stat info{};
        if (fd < 0) return failure("cannot open", file);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return "not a regular file: " + file;
        // Kept open across the exec: the command reads it as /dev/fd/N.
        ::fcntl(fd, F_SETFD, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

std::string place_files(int from_dir, int to_dir, const std::string& shown_to, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string problem = place_one(from_dir, to_dir, name, shown_to + "/" + name);
        if (!problem.empty()) return problem;
    }
    return {};
}

std::string place_files(const std::string& from, const std::string& to, const std::vector<std::string>& names) {
    const int from_dir = open_folder(from);
    if (from_dir < 0) return failure("cannot open the folder", from);
    const int to_dir = open_folder(to);
    if (to_dir < 0) {
        ::close(from_dir);
        return failure("cannot open the folder", to);
    }
    std::string problem = place_files(from_dir, to_dir, to, names);
    ::close(from_dir);
    ::close(to_dir);
    return problem;
}

} // namespace runner
