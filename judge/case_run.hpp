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
};

// Runs work() in a worker process and returns what it returned. SIGINT,
// SIGTERM or SIGHUP read from signals_fd meanwhile are passed on to the
// worker as SIGTERM (its runner ends the run) and set interrupted. Empty
// when the worker ended without a result.
std::string in_worker(const std::function<std::string()>& work, int signals_fd, bool& interrupted);

// Judges one case (in a worker).
Outcome judge_case(const Judging& judging, const Case& one, int signals_fd);

// Runs the judge's own copy in the sandbox as the program, on an empty
// input: the sandbox works when it reports back (the copy's usage error is
// its exit status). Its result says what the machine's groups held.
runner::RunResult check_sandbox(const Judging& judging, int signals_fd, bool& interrupted);

}  // namespace judge
