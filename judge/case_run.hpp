// One case judged: its run and its comparison in a process of their own
// (the worker), which places the case's files in the results folder and
// hands the judge the outcome. A worker keeps each run's children, signals
// and measures apart from every other run's and from the judge's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cases.hpp"
#include "meta.hpp"
#include "run_users.hpp"
#include "options.hpp"
#include "verdicts.hpp"

namespace judge {

// What every run of one judging shares.
struct Judging {
    const Options* options = nullptr;
    std::string program;                 // absolute: the program run without the sandbox
    std::string jail;                    // the private folder
    std::vector<std::string> bubblewrap; // bubblewrap and its options
    int cases_fd = -1;
    int results_fd = -1;
    std::string results;                 // the results folder's path, for messages
    const runner::RunUsers* users = nullptr; // as root, the users of all the judging's runs
};

// Runs work() in a worker process and returns what it returned. SIGINT,
// SIGTERM or SIGHUP read from signals_fd meanwhile are passed on to the
// worker as SIGTERM (its runner ends the run) and set interrupted. Empty
// when the worker ended without a result.
std::string in_worker(const std::function<std::string()>& work, int signals_fd, bool& interrupted);

// Empties the case's folder in the results of every file the judge writes
// there (the run's folder is emptied first): for a case not run. Empty on
// success, else the problem.
std::string clear_case_results(const Judging& judging, const Case& one);

// Judges one case (in a worker).
Outcome judge_case(const Judging& judging, const Case& one, int signals_fd);

}  // namespace judge
