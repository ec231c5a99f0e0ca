#pragma once

#include <cstddef>

namespace scorer {

// Reads what standard input has ready, at least one byte, waiting only when
// nothing is ready; 0 means end of input (or an error, which ends it too).
// The standard streams only read until a block is full, which would hold back
// result lines from a user typing at a terminal.
std::size_t read_stdin(char* buffer, std::size_t capacity);

}  // namespace scorer
