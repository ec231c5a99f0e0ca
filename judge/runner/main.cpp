// judge_runner: runs one program under test for the judging example, under
// its limits, and writes a meta file of what happened.
//
//   judge_runner run [OPTIONS] -- PROGRAM
//   judge_runner run [OPTIONS] --sandbox INIT PROGRAM -- BWRAP [BWRAP_OPTIONS...]
//   judge_runner inside [OPTIONS] -- PROGRAM       (the sandbox's first process)
//   judge_runner probe                             (whole-run limits of this machine)
//   judge_runner open FILE... -- COMMAND [ARG...]
//   judge_runner place FROM_DIR TO_DIR NAME...
//
// run's options: --meta FILE, --input FILE (a regular file, not a link, in
// a folder that is not a link either, fed to the program through a pipe),
// --output FILE and --errors FILE (its standard output and error, through
// pipes), --time SECONDS (CPU time of the whole run, decimals allowed; each
// process gets it rounded up to whole seconds), --wall SECONDS (the wall
// clock; --time's value unless given), --memory BYTES (the whole run's
// memory where a memory group can be made, else the address space of each
// process; 0: none),
// --output-limit BYTES (also the largest file a process may write),
// --errors-limit BYTES (standard error kept; beyond it the runner reads no
// more, and a program that goes on writing waits), --processes COUNT,
// --files COUNT (descriptors per process, 64 unless told), --first-uid UID
// (as root: the first of the runs' users, 60000 unless told; see
// run_users.hpp); in the sandbox, --scratch FOLDER (repeatable) with
// --scratch-bytes BYTES and --scratch-files COUNT: each folder a tmpfs of
// that size and number of files. BWRAP_OPTIONS lay out the namespaces,
// mounts and environment; the runner adds the user namespace's own.
//
// The meta file has one "key:value" line a fact: time (CPU seconds of the
// whole run: its CPU group's, else of every process reaped), time-wall,
// max-rss (KiB, the largest process), cg-mem (KiB, the whole run's peak,
// where a memory group measured it), cg-oom-killed, exitcode or exitsig,
// killed (the runner ended the run), uid (the program's own host user, as
// root), status (TO time limit, OL output limit, RE non-zero exit, SG
// killed by a signal, XX the run could not be run or watched) and message.
//
// Exit status: 0 when the meta file tells the run's outcome (whatever it
// was), 2 when the judge must stop: a usage error, or SIGINT, SIGTERM or
// SIGHUP, after which the run has been ended all the same.
//
// Theory of operation. A sandboxed run has four processes of the judge's:
//
//   1. The runner, outside, as the caller (root or not). It closes every
//      descriptor above 2 that it inherited; as root it takes the run's two
//      users (the program's and its keeper's: run_users.hpp); it makes a
//      control group of the run's own, with a name no other run has, in
//      each hierarchy that it can (memory, pids, CPU accounting), where a
//      limit the machine holds but the run cannot be given is a judge
//      error; and forks.
//   2. Its child joins those groups and, as root, makes itself and so
//      bubblewrap and the keeper never the out-of-memory killer's choice,
//      and gives up root for the keeper's user (an ordinary caller stays
//      itself); it becomes bubblewrap with descriptors 0 to 2 on pipes to
//      the runner, bubblewrap's info descriptor, the seccomp filter (built
//      here with libseccomp), the two descriptors of process 3 and, as
//      root, one on which bubblewrap waits while the runner writes the new
//      user namespace's maps (the keeper uid 0 inside, the program 65534)
//      and turns off further user namespaces in it. An ordinary caller's
//      bubblewrap maps the caller alone, as 65534. bubblewrap makes the
//      namespaces and mounts, loads the filter and starts process 3 as the
//      namespace's pid 1.
//   3. `judge_runner inside`, pid 1, the keeper: makes itself non-dumpable
//      (so that a program running as the same user can neither read nor
//      write anything of it under /proc/1), mounts the scratch folders with
//      their sizes and numbers of files (bubblewrap gives it CAP_SYS_ADMIN
//      in the sandbox's user namespace for that alone), sets the process
//      limit for itself too, and forks the program (4): the out-of-memory
//      killer's first choice, as root switched to the program's own user
//      (so that it can neither signal, re-limit nor re-prioritise pid 1),
//      with only descriptors 0 to 2 and the per-process limits. The keeper
//      then holds no effective capability (as root, CAP_KILL stays
//      permitted, for the end). When the program ends, or when the runner
//      closes the stop descriptor, it kills every process left in the
//      namespace and reaps them all, orphans included, so that the CPU time
//      of every process is counted; it writes those totals to the report
//      descriptor, which the program never holds, and exits.
//
// Meanwhile the runner feeds the input, keeps the output up to its limit
// and the errors up to theirs, and watches the wall clock (a timer of its
// poll loop), the group's CPU time, and SIGINT, SIGTERM and SIGHUP. On any
// limit or signal it closes the stop descriptor; if the sandbox has not
// ended half a second later, it kills pid 1 by its host process id,
// checked against the namespace that bubblewrap reported, which ends every
// process in it, and if bubblewrap itself has not ended another half
// second later, bubblewrap. Once bubblewrap has ended, the runner reads
// what is left in the pipes without waiting for their ends (a process
// could have passed them on to keep them open), reads the groups' totals,
// removes the groups (killing whatever is still in them), and writes the
// meta file. A run whose report is missing while its memory group saw an
// out-of-memory kill went over its memory; any other missing report is a
// judge error. Without a sandbox the runner is the program's subreaper:
// every descendant, in whatever session, becomes its child when its parent
// dies, and is killed and reaped at the end of the run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files.hpp"
#include "inside.hpp"
#include "meta.hpp"
#include "outside.hpp"
#include "run_users.hpp"
#include "system.hpp"
#include "words.hpp"

namespace {

constexpr int kTrouble = 2;
constexpr const char* kName = "judge_runner";
// Descriptors 0 to 2 and a few for the program's own use.
constexpr std::int64_t kFewestFiles = 4;
constexpr std::int64_t kLowestFirstUid = 1000;

constexpr const char* kUsage =
    "usage: judge_runner run [OPTIONS] -- PROGRAM\n"
    "       judge_runner run [OPTIONS] --sandbox INIT PROGRAM -- BWRAP [BWRAP_OPTIONS...]\n"
    "       judge_runner probe\n"
    "       judge_runner open FILE... -- COMMAND [ARG...]\n"
    "       judge_runner place FROM_DIR TO_DIR NAME...\n"
    "Runs one program under its limits and writes a meta file of what happened\n"
    "(ticket_judge's runner, on its own for tests and scripts).\n"
    "run's options:\n"
    "  --meta FILE          the meta file to write (key:value lines)\n"
    "  --input FILE         fed to the program through a pipe (a regular file, no link)\n"
    "  --output FILE        its standard output, up to --output-limit\n"
    "  --errors FILE        its standard error, up to --errors-limit\n"
    "  --time SECONDS       CPU time of the whole run (decimals allowed)\n"
    "  --wall SECONDS       the wall clock (--time's value unless given)\n"
    "  --memory BYTES       the whole run's memory where a memory group can be made,\n"
    "                       else the address space of each process; 0: none\n"
    "  --output-limit BYTES --errors-limit BYTES --processes COUNT --files COUNT\n"
    "  --first-uid UID      as root, the first uid of the runs' own users (60000)\n"
    "  --scratch FOLDER     (repeatable) with --scratch-bytes BYTES --scratch-files COUNT\n"
    "probe prints the whole-run limits this machine gives a run.\n"
    "open runs COMMAND with the FILEs open on descriptors 3, 4, ... (no links).\n"
    "place moves the NAMEs from FROM_DIR to TO_DIR, never through a link.\n"
    "Exit status: 0 the meta file tells the outcome, 2 a usage error or a signal.\n";

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s: %s (see judge_runner --help)\n", kName, message.c_str());
    return kTrouble;
}


// A first uid leaves room for every slot below 2^31 and is no system user's.
bool first_uid_option(const std::string& value, unsigned& out) {
    const std::int64_t number = runner::parse_count(value);
    if (number < kLowestFirstUid || number + 2 * runner::kSlots >= (std::int64_t{1} << 31)) return false;
    out = static_cast<unsigned>(number);
    return true;
}

using runner::number_option;
using runner::split_at_separator;
using runner::take_options;
using runner::Words;

int run_command(int argc, char** argv) {
    const Words words = split_at_separator(argc, argv, 2);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string problem;
    if (!take_options(words.options, pairs, problem)) return usage_error(problem);
    runner::RunOptions options;
    std::string meta_path;
    for (const auto& [name, value] : pairs) {
        bool ok = true;
        if (name == "--meta") meta_path = value;
        else if (name == "--input") options.input = value;
        else if (name == "--output") options.output = value;
        else if (name == "--errors") options.errors = value;
        else if (name == "--time") ok = (options.cpu_limit_ms = runner::parse_milliseconds(value)) > 0;
        else if (name == "--wall") ok = (options.wall_limit_ms = runner::parse_milliseconds(value)) > 0;
        else if (name == "--memory") ok = number_option(value, options.memory_bytes);
        else if (name == "--output-limit") ok = number_option(value, options.output_limit);
        else if (name == "--errors-limit") ok = number_option(value, options.errors_limit);
        else if (name == "--processes") ok = number_option(value, options.processes) && options.processes > 0;
        else if (name == "--files") ok = number_option(value, options.open_files) && options.open_files >= kFewestFiles;
        else if (name == "--first-uid") ok = first_uid_option(value, options.first_uid);
        else if (name == "--scratch") options.scratch.push_back(value);
        else if (name == "--scratch-bytes") ok = number_option(value, options.scratch_bytes) && options.scratch_bytes > 0;
        else if (name == "--scratch-files") ok = number_option(value, options.scratch_files) && options.scratch_files > 0;
        else if (name == "--sandbox") {
            options.sandbox = true;
            options.init = value.substr(0, value.find('\n'));
            options.program = value.substr(value.find('\n') + 1);
        } else
            return usage_error("unknown option " + name);
        if (!ok) return usage_error("not a usable number for " + name + ": " + value);
    }
    if (meta_path.empty() || options.input.empty() || options.output.empty() || options.errors.empty() ||
        options.cpu_limit_ms <= 0 || words.command.empty())
        return usage_error("run needs --meta, --input, --output, --errors, --time and a command");
    if (!options.scratch.empty() && (options.scratch_bytes == 0 || options.scratch_files == 0))
        return usage_error("--scratch needs --scratch-bytes and --scratch-files");
    if (options.processes == 0) options.processes = 64;
    if (options.wall_limit_ms <= 0) options.wall_limit_ms = options.cpu_limit_ms;
    options.command = words.command;

    const runner::RunResult result = runner::run(options);
    const std::string meta = runner::format_meta(result);
    const int fd = ::open(meta_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || !runner::write_all(fd, meta) || ::close(fd) != 0) {
        std::fprintf(stderr, "%s: cannot write the meta file %s\n", kName, meta_path.c_str());
        return kTrouble;
    }
    return options.interrupted ? kTrouble : 0;
}


int open_command(int argc, char** argv) {
    const Words words = split_at_separator(argc, argv, 2);
    if (!words.separated || words.command.empty()) return usage_error("open needs FILE... -- COMMAND");
    const std::string problem = runner::run_with_files(words.options, words.command);
    std::fprintf(stderr, "%s: %s\n", kName, problem.c_str());
    return kTrouble;
}

int place_command(int argc, char** argv) {
    if (argc < 5) return usage_error("place needs FROM_DIR TO_DIR NAME...");
    const std::vector<std::string> names(argv + 4, argv + argc);
    const std::string problem = runner::place_files(argv[2], argv[3], names);
    if (problem.empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", kName, problem.c_str());
    return kTrouble;
}

} // namespace

int main(int argc, char** argv) {
    // The sandbox's first process ends without the C library's exit steps
    // (a sanitizer's leak check among them, which would need ptrace).
    if (argc >= 2 && std::strcmp(argv[1], "inside") == 0) ::_exit(runner::inside_command(argc, argv));
    // Nothing the caller held open reaches the run, nor the checker.
    runner::close_from(3);
    if (argc < 2) return usage_error("needs a command: run, inside, probe, open or place");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "run") return run_command(argc, argv);
    if (command == "open") return open_command(argc, argv);
    if (command == "place") return place_command(argc, argv);
    if (command == "probe" && argc == 2) {
        std::printf("%s\n", runner::whole_run_limits().c_str());
        return 0;
    }
    return usage_error("unknown command " + command);
}
