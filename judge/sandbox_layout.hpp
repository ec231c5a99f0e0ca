// What the sandbox shows the program and what is checked before anything
// runs: the program itself, bubblewrap, the system root, the cases folder's
// place, and the judge's private folder with the copies the sandbox sees.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace judge {

// The folder of the two copies, shown read-only, one mount for both.
inline constexpr const char* kSandboxFolder = "/sandbox";
inline constexpr const char* kInsideProgram = "/sandbox/program";
inline constexpr const char* kInsideInit = "/sandbox/init";

// The path with every link and "." and ".." resolved; empty when it does
// not exist.
std::string real_path(const std::string& path);

// The executable of that name in a folder of PATH, or empty.
std::string find_on_path(const std::string& name);

// Why the program cannot be run, or empty: it must be a readable regular
// file starting as a compiled program or a "#!" script does (a source file
// or a script without its "#!" line would fail on every case alike); run
// without the sandbox it must be executable as well.
std::string check_program(const std::string& path, bool sandbox);

// The root given with -r as a real path, "" for the host's own; the
// problem when it is not a system root.
std::string resolve_root(const std::string& root, std::string& problem);

// Why the cases folder may not be judged in the sandbox, or empty: inside
// a system folder that the sandbox shows, the program could read the
// solutions.
std::string check_cases_hidden(const std::string& cases, const std::string& root);

// The same for the results folder (made or to be made): a later run would
// read the earlier cases' reports, which quote their solutions.
std::string check_results_hidden(const std::string& results, const std::string& root);

// Why the runs' users (not the caller) cannot reach the private folder,
// or empty: every folder on its way must let others pass.
std::string check_reachable(const std::string& folder);

// Why the results folder may not be used for these cases, or empty: it may
// not lie inside the cases folder, which is never written.
// what names the folder in the message.
std::string check_results_apart(const std::string& results, const std::string& cases, const std::string& what);

// The folder the judge makes its own folders in: TMPDIR, else /tmp.
std::string temporary_folder();

// The judge's private folder: in sandbox/, the program's copy and the
// judge's own (the sandbox's first process), both read-only and seen by the
// sandbox alone; in run/, the files of the run in progress.
struct Jail {
    std::string path;
    std::string problem;
};
Jail make_jail(const std::string& program);
void remove_jail(const Jail& jail);

struct Layout {
    std::string bubblewrap;
    std::string root;  // "" for the host's
    std::string jail;
    std::vector<std::pair<std::string, std::string>> variables;
};

// bubblewrap and its options: new namespaces, the root's system folders
// read-only (a folder that is a link there, a link here), every installed
// scorer and checker hidden, sized scratch folders, the program and the
// first process, and the program's environment.
std::vector<std::string> bubblewrap_command(const Layout& layout);

}  // namespace judge
