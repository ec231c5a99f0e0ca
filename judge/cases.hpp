// The cases folder: opened once, its cases listed and checked before
// anything runs, each case's files opened without following a link.
#pragma once

#include <string>
#include <vector>

namespace judge {

struct Case {
    std::string name;   // the folder's name, as its bytes
    std::string shown;  // printable ASCII, for rows and messages
};

struct CasesFolder {
    int fd = -1;              // the folder, held for the whole judging
    std::vector<Case> cases;  // in the byte order of their names
    std::string problem;      // why the folder cannot be judged; empty when it can
};

// Lists the folders of path (names starting with '.' left out): each must
// be a folder, not a link to one, holding regular files `input` and
// `solution`, not links.
CasesFolder open_cases(const std::string& path);

// Text with every byte that `kept` refuses written as \xHH.
std::string escaped(const std::string& text, bool (*kept)(unsigned char));

// A name shown as printable ASCII, every other byte and the backslash as
// \xHH.
std::string shown_name(const std::string& name);

// A case's input and solution, opened read-only from the folder held,
// never through a link; -1 each on failure, with the problem.
struct CaseFiles {
    int input = -1, solution = -1;
    std::string problem;
};
CaseFiles open_case_files(int cases_fd, const Case& one);

}  // namespace judge
