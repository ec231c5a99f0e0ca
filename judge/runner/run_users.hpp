// The host users of one sandboxed run, when the runner is root: a uid and
// gid for the program and another for its keeper (the sandbox's first
// process), both the run's alone, so that nothing the kernel counts per
// user (processes, inotify instances, queued signals, pipe buffer pages,
// descriptors in flight, keys) is shared with a run beside it, and so that
// the program can neither signal nor re-limit its keeper.
//
// The users come in slots from a first uid on (60000 unless told): slot i
// holds uid and gid FIRST + 2i for the program and FIRST + 2i + 1 for the
// keeper, kSlots slots in all. A slot is taken by an exclusive lock on a
// file of each of its two uids in kLockFolder, held until the runner ends
// (so a judge whose range starts one uid further on never shares a uid), so runners started at
// the same time (from separate judges too) never share one; a slot whose
// ids have an entry in /etc/passwd or /etc/group, or that a running process
// still holds, is passed over.
//
// Inside the sandbox's user namespace the keeper is uid 0 and the program
// uid kInsideProgram; the runner writes those two lines of the namespace's
// uid and gid maps itself, and turns off further user namespaces there.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace runner {

constexpr uid_t kDefaultFirstUid = 60000;
constexpr int kSlots = 500;
constexpr uid_t kInsideKeeper = 0;
constexpr uid_t kInsideProgram = 65534;
constexpr const char* kLockFolder = "/run/judge-runner";

struct RunUsers {
    uid_t program = 0, keeper = 0;   // host uids; the gids are the same numbers
    int lock_fds[2] = {-1, -1};      // held for the run
};

// Takes a free slot from first_uid on; nullopt with the reason when none is
// free or the lock folder is not safe to use.
std::optional<RunUsers> take_run_users(uid_t first_uid, std::string& problem,
                                      const char* lock_folder = kLockFolder);

// Releases the slot's lock.
void release_run_users(RunUsers& users);

// Writes the uid and gid maps of the user namespace of process `pid` (made
// by bubblewrap and waiting for them) and sets that namespace's limit of
// further user namespaces to 0. Empty on success, else why not.
std::string map_sandbox_users(pid_t pid, const RunUsers& users);

// The lines of a uid or gid map for these users, as written.
std::string user_map(uid_t keeper, uid_t program);

// Whether text, in the layout of /etc/passwd or /etc/group, has an entry
// whose third field is id.
bool has_id_entry(const std::string& text, unsigned id);

} // namespace runner
