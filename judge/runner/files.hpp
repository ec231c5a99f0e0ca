// The judge's own file moves, done so that a name planted in a case folder
// (a link, say) is never followed, while the judge may run as root.
#pragma once

#include <string>
#include <vector>

namespace runner {

// Opens path/NAME as openat with flags (O_NOFOLLOW and O_CLOEXEC added)
// in its folder, itself opened so that a link there is refused too: -1 with
// errno on failure.
int open_in_folder(const std::string& path, int flags);

// Copies what is left of source into target. False on a read or write
// error.
bool copy_contents(int source, int target);

// Opens each file read-only, refusing links (the file, or its folder) and anything but a regular
// file, on descriptors 3, 4, ... and runs command with them open. Returns
// only on failure, with the message.
std::string run_with_files(const std::vector<std::string>& files, const std::vector<std::string>& command);

// Moves from/name to to/name for each name: a rename where both are on one
// file system, else a copy into a new file of to's (made with O_EXCL)
// renamed over the name. Either replaces a link of that name instead of
// writing through it; a name that from does not hold is removed from to.
// Both folders are opened once, refusing a link. Empty on success, else
// the message.
std::string place_files(const std::string& from, const std::string& to, const std::vector<std::string>& names);

// The same between two folders open already; shown_to names the target in
// a message.
std::string place_files(int from_dir, int to_dir, const std::string& shown_to, const std::vector<std::string>& names);

} // namespace runner
