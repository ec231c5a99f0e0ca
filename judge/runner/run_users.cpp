#include "run_users.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "control_groups.hpp"
#include "system.hpp"

namespace runner {

namespace {

// The lock folder, made where missing; refused unless it is a real folder
// of root's that no one else may write, since a planted lock could hold a
// slot or point elsewhere.
int open_lock_folder(const char* folder, std::string& problem) {
    if (::mkdir(folder, 0755) != 0 && errno != EEXIST) {
        problem = std::string("cannot make ") + folder + ": " + std::strerror(errno);
        return -1;
    }
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = std::string(folder) + " is not a folder of root's that only root may write";
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// A lock on one uid's file, or -1 when another runner holds it.
int lock_uid(int folder, uid_t uid) {
    const std::string name = "uid-" + std::to_string(uid);
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a running process belongs to either user (its /proc folder's
// owner: a process that is not dumpable shows as root, and only the
// runner's own keepers are such).
bool held_by_a_process(uid_t a, uid_t b) {
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return true;
    DIR* listing = ::fdopendir(proc);
    if (!listing) {
        ::close(proc);
        return true;
    }
    bool held = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        struct stat info{};
        if (::fstatat(proc, entry->d_name, &info, 0) == 0 && (info.st_uid == a || info.st_uid == b)) {
            held = true;
            break;
        }
    }
    ::closedir(listing);
    return held;
}

// In a child that enters the namespace: the limit of further user
// namespaces is the namespace's own sysctl, seen only from inside it.
bool forbid_nested_namespaces(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/ns/user";
    const int ns = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ns);
        return false;
    }
    if (child == 0) {
        const bool ok = ::setns(ns, CLONE_NEWUSER) == 0 && write_small_file("/proc/sys/user/max_user_namespaces", "0");
        ::_exit(ok ? 0 : 1);
    }
    ::close(ns);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool has_id_entry(const std::string& text, unsigned id) {
    std::istringstream lines(text);
    std::string line;
    const std::string wanted = std::to_string(id);
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        const std::size_t third = second == std::string::npos ? second : line.find(':', second + 1);
        if (third != std::string::npos && line.compare(second + 1, third - second - 1, wanted) == 0) return true;
    }
    return false;
}

std::optional<RunUsers> take_run_users(uid_t first_uid, std::string& problem, const char* lock_folder) {
    const int folder = open_lock_folder(lock_folder, problem);
    if (folder < 0) return std::nullopt;
    const std::string passwd = read_small_file("/etc/passwd");
    const std::string group = read_small_file("/etc/group");
    for (int slot = 0; slot < kSlots; ++slot) {
        RunUsers users;
        users.program = first_uid + 2 * static_cast<uid_t>(slot);
        users.keeper = users.program + 1;
        bool known = false;
        for (const uid_t id : {users.program, users.keeper})
            known = known || has_id_entry(passwd, id) || has_id_entry(group, id);
        if (known) continue;
        users.lock_fds[0] = lock_uid(folder, users.program);
        users.lock_fds[1] = users.lock_fds[0] < 0 ? -1 : lock_uid(folder, users.keeper);
        if (users.lock_fds[1] < 0 || held_by_a_process(users.program, users.keeper)) {
            release_run_users(users);
            continue;
        }
        ::close(folder);
        return users;
    }
    ::close(folder);
    problem = "no free run user from uid " + std::to_string(first_uid) + " on (" + std::to_string(kSlots) +
              " slots of two uids, locked in " + lock_folder + ")";
    return std::nullopt;
}

void release_run_users(RunUsers& users) {
    for (int& fd : users.lock_fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

std::string user_map(uid_t keeper, uid_t program) {
    return std::to_string(kInsideKeeper) + " " + std::to_string(keeper) + " 1\n" + std::to_string(kInsideProgram) +
           " " + std::to_string(program) + " 1\n";
}

std::string map_sandbox_users(pid_t pid, const RunUsers& users) {
    const std::string map = user_map(users.keeper, users.program);
    const std::string base = "/proc/" + std::to_string(pid);
    if (!write_small_file(base + "/uid_map", map)) return "cannot write the sandbox's uid map: " + std::string(std::strerror(errno));
    if (!write_small_file(base + "/gid_map", map)) return "cannot write the sandbox's gid map: " + std::string(std::strerror(errno));
    if (!forbid_nested_namespaces(pid)) return "cannot turn off user namespaces inside the sandbox";
    return {};
}

} // namespace runner
