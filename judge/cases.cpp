#include "cases.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace judge {

namespace {

constexpr const char* kCaseFiles[] = {"input", "solution"};

// What is wrong with one case folder, or empty.
std::string check_case(int cases_fd, const Case& one) {
    struct stat info {};
    if (::fstatat(cases_fd, one.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return "case " + one.shown + " cannot be read: " + std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return "case " + one.shown + " is a link, not a folder";
    const int folder = ::openat(cases_fd, one.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return "case " + one.shown + " cannot be opened: " + std::strerror(errno);
    std::string problem;
    for (const char* file : kCaseFiles) {
        if (::fstatat(folder, file, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            problem = "case " + one.shown + " has no " + file + " file";
        } else if (S_ISLNK(info.st_mode)) {
            problem = "case " + one.shown + " has a link for its " + file + " file";
        } else if (!S_ISREG(info.st_mode)) {
            problem = "case " + one.shown + " has no " + file + " file (not a regular file)";
        }
        if (!problem.empty()) break;
    }
    ::close(folder);
    return problem;
}

// Whether a folder entry is a case: a folder, or a link that leads to one
// (which check_case then refuses).
bool looks_like_case(int cases_fd, const char* name) {
    struct stat info {};
    return ::fstatat(cases_fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

int open_file_in(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

std::string escaped(const std::string& text, bool (*kept)(unsigned char)) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (kept(byte)) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    return shown;
}

// Printable ASCII as itself, the backslash and every other byte as \xHH,
// so that a name can neither act on a terminal (a right-to-left mark among
// them) nor shift the table's columns.
std::string shown_name(const std::string& name) {
    return escaped(name, [](unsigned char byte) { return byte >= 0x20 && byte < 0x7f && byte != '\\'; });
}

CasesFolder open_cases(const std::string& path) {
    CasesFolder folder;
    folder.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        folder.problem = "no such cases folder: " + path;
        return folder;
    }
    DIR* listing = ::fdopendir(::dup(folder.fd));
    if (!listing) {
        folder.problem = "cannot read the cases folder " + path;
        return folder;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.' || !looks_like_case(folder.fd, entry->d_name)) continue;
        folder.cases.push_back({entry->d_name, shown_name(entry->d_name)});
    }
    ::closedir(listing);
    std::sort(folder.cases.begin(), folder.cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    for (const Case& one : folder.cases) {
        folder.problem = check_case(folder.fd, one);
        if (!folder.problem.empty()) return folder;
    }
    if (folder.cases.empty()) folder.problem = "no cases in " + path + " (a case is a folder with input and solution)";
    return folder;
}

CaseFiles open_case_files(int cases_fd, const Case& one) {
    CaseFiles files;
    const int folder = ::openat(cases_fd, one.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        files.problem = "the case folder is no longer a folder: " + std::string(std::strerror(errno));
        return files;
    }
    files.input = open_file_in(folder, "input");
    files.solution = open_file_in(folder, "solution");
    ::close(folder);
    if (files.input < 0 || files.solution < 0) {
        files.problem = "its input or solution is no longer a regular file";
        if (files.input >= 0) ::close(files.input);
        if (files.solution >= 0) ::close(files.solution);
        files.input = files.solution = -1;
    }
    return files;
}

}  // namespace judge
