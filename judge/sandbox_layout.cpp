#include "sandbox_layout.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files.hpp"
#include "results_folder.hpp"
#include "system.hpp"

namespace judge {

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

namespace {

constexpr const char* kSystemFolders[] = {"usr", "etc", "bin", "sbin", "lib", "lib32", "lib64", "libx32"};
constexpr const char* kReferenceTools[] = {"ticket_scorer", "answer_checker"};
constexpr const char* kToolFolders[] = {"/usr/bin/", "/usr/local/bin/"};

// A path's real form where it may not exist yet: its folder's real path
// and its own name.
std::string real_path_to_be(const std::string& path) {
    const std::string real = real_path(path);
    if (!real.empty()) return real;
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    const std::string real_folder = real_path(folder);
    return real_folder.empty() ? std::string() : real_folder + "/" + trimmed.substr(slash + 1);
}

bool is_inside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

bool in_system_folder(const std::string& path) {
    for (const char* folder : {"/usr", "/etc", "/bin", "/sbin"})
        if (is_inside(path, folder)) return true;
    return path.rfind("/lib", 0) == 0;
}

// The installed scorers and checkers that the sandbox would show, as paths
// inside it: those on PATH and where the package and `cmake --install`
// put them, links resolved on the host's own root.
std::vector<std::string> reference_tools(const std::string& root) {
    // Beside the judge too: installed with it, under any prefix.
    const std::string own = real_path("/proc/self/exe");
    const std::string own_folder = own.substr(0, own.rfind('/') + 1);
    std::vector<std::string> candidates;
    for (const char* tool : kReferenceTools) {
        const std::string found = find_on_path(tool);
        if (!found.empty()) candidates.push_back(found);
        for (const char* folder : kToolFolders) candidates.push_back(std::string(folder) + tool);
        if (root.empty() && !own_folder.empty()) candidates.push_back(own_folder + tool);
    }
    std::vector<std::string> hidden;
    for (const std::string& tool : candidates) {
        struct stat info {};
        if (::stat((root + tool).c_str(), &info) != 0) continue;
        const std::string resolved = root.empty() ? real_path(tool) : tool;
        if (!resolved.empty() && in_system_folder(resolved)) hidden.push_back(resolved);
    }
    std::sort(hidden.begin(), hidden.end());
    hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
    return hidden;
}

bool copy_file(const std::string& from, const std::string& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0555);
    bool ok = target >= 0 && runner::copy_contents(source, target);
    ::close(source);
    if (target >= 0) ok = ::fchmod(target, 0555) == 0 && ::close(target) == 0 && ok;
    return ok;
}

}  // namespace

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string check_program(const std::string& path, bool sandbox) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 && errno != ENOENT) return "cannot read the program: " + path;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        return "no such program: " + path;
    }
    char start[4] = {};
    const ssize_t got = ::read(fd, start, sizeof start);
    ::close(fd);
    const bool compiled = got == 4 && std::memcmp(start, "\x7f" "ELF", 4) == 0;
    const bool script = got >= 2 && start[0] == '#' && start[1] == '!';
    if (!compiled && !script) return path + " is not executable: a #! line or a compiled program is needed";
    if (!sandbox && ::access(path.c_str(), X_OK) != 0) return "the program is not executable: " + path;
    return {};
}

std::string resolve_root(const std::string& root, std::string& problem) {
    if (root.empty()) return {};
    struct stat info {};
    if (::stat((root + "/usr").c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = "not a system root (no usr folder): " + root;
        return {};
    }
    const std::string resolved = real_path(root);
    return resolved == "/" ? std::string() : resolved;
}

// The system folder that the sandbox shows and that holds the real path,
// or empty.
std::string shown_folder_holding(const std::string& real, const std::string& root) {
    for (const char* folder : kSystemFolders) {
        const std::string shown = real_path(root + "/" + folder);
        if (!real.empty() && !shown.empty() && is_inside(real, shown)) return folder;
    }
    return {};
}

std::string check_cases_hidden(const std::string& cases, const std::string& root) {
    const std::string folder = shown_folder_holding(real_path(cases), root);
    if (folder.empty()) return {};
    return "the cases folder " + cases + " is inside /" + folder + ", which the sandbox shows to the program";
}

std::string check_results_hidden(const std::string& results, const std::string& root) {
    const std::string folder = shown_folder_holding(real_path_to_be(results), root);
    if (folder.empty()) return {};
    return "the results folder " + results + " would be inside /" + folder +
           ", which the sandbox shows to the program (give another with -d, or set TMPDIR)";
}

std::string check_reachable(const std::string& folder) {
    std::string path = folder;
    while (!path.empty()) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return "cannot read the folder " + path;
        if ((info.st_mode & S_IXOTH) == 0)
            return "the runs' users cannot reach the private folder " + folder + ": " + path +
                   " is closed to others (set TMPDIR to a folder they may pass through)";
        const std::size_t slash = path.rfind('/');
        path = slash == std::string::npos || slash == 0 ? (path == "/" ? "" : "/") : path.substr(0, slash);
    }
    return {};
}

std::string check_results_apart(const std::string& results, const std::string& cases, const std::string& what) {
    const std::string real_results = real_path_to_be(results);
    if (!real_results.empty() && is_inside(real_results, real_path(cases)))
        return what + " is inside the cases folder, which is never written";
    return {};
}

std::string temporary_folder() {
    const char* temporary = std::getenv("TMPDIR");
    return temporary && *temporary ? temporary : "/tmp";
}

Jail make_jail(const std::string& program) {
    std::string pattern = temporary_folder() + "/judge.XXXXXX";
    Jail jail;
    if (!::mkdtemp(pattern.data())) {
        jail.problem = "cannot make a private folder in " + pattern.substr(0, pattern.rfind('/'));
        return jail;
    }
    jail.path = pattern;
    // The sandbox, as its keeper user, must reach the two copies.
    const std::string shown = jail.path + "/sandbox";
    if (::chmod(jail.path.c_str(), 0755) != 0 || ::mkdir(shown.c_str(), 0755) != 0 ||
        !copy_file(program, shown + "/program") || !copy_file("/proc/self/exe", shown + "/init") ||
        ::mkdir((jail.path + "/run").c_str(), 0755) != 0)
        jail.problem = "cannot copy the program into the private folder " + jail.path;
    return jail;
}

void remove_jail(const Jail& jail) {
    if (jail.path.empty()) return;
    for (const char* name : kCaseFiles) ::unlink((jail.path + "/run/" + name).c_str());
    for (const char* name : {"program", "init"}) ::unlink((jail.path + "/sandbox/" + name).c_str());
    ::rmdir((jail.path + "/run").c_str());
    ::rmdir((jail.path + "/sandbox").c_str());
    ::rmdir(jail.path.c_str());
}

std::vector<std::string> bubblewrap_command(const Layout& layout) {
    std::vector<std::string> words = {layout.bubblewrap, "--unshare-all", "--new-session", "--die-with-parent"};
    const auto add = [&](std::initializer_list<std::string> more) { words.insert(words.end(), more); };
    for (const char* folder : kSystemFolders) {
        const std::string host = layout.root + "/" + folder;
        struct stat info {};
        if (::lstat(host.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(host.c_str(), target, sizeof target - 1);
            if (length > 0) add({"--symlink", std::string(target, static_cast<std::size_t>(length)), std::string("/") + folder});
        } else if (S_ISDIR(info.st_mode)) {
            add({"--ro-bind", host, std::string("/") + folder});
        }
    }
    for (const std::string& tool : reference_tools(layout.root)) add({"--ro-bind", "/dev/null", tool});
    // /work, /tmp and /dev/shm are mount points here: the first process
    // mounts each, sized in bytes and in files, before the program starts.
    add({"--proc", "/proc", "--dev", "/dev", "--dir", "/tmp", "--dir", "/work", "--chdir", "/work", "--perms", "0555",
         "--size", "4096", "--tmpfs", "/dev/pts", "--ro-bind", layout.jail + "/sandbox", kSandboxFolder, "--remount-ro", "/dev", "--remount-ro", "/",
         "--clearenv",
         "--setenv", "PATH", "/usr/bin:/bin", "--setenv", "HOME", "/work", "--setenv", "TMPDIR", "/tmp"});
    for (const auto& [name, value] : layout.variables) add({"--setenv", name, value});
    return words;
}

}  // namespace judge
