// The judge's own file moves, done so that a name planted in a case folder
// (a link, say) is never followed, while the judge may run as root.
#pragma once

#include <string>
#include <vector>

namespace runner {

// Opens each file read-only, refusing links and anything but a regular
// file, on descriptors 3, 4, ... and runs command with them open. Returns
// only on failure, with the message.
std::string run_with_files(const std::vector<std::string>& files, const std::vector<std::string>& command);

// Moves from/name to to/name for each name: a rename where both are on one
// file system, else a copy into a new file of to's (made with O_EXCL)
// renamed over the name. Either replaces a link of that name instead of
// writing through it. Empty on success, else the message.
std::string place_files(const std::string& from, const std::string& to, const std::vector<std::string>& names);

} // namespace runner
