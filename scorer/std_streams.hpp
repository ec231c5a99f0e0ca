// The scorer's only platform calls: raw reads of standard input and raw
// writes of standard output. The standard streams would wait until a block is
// full before handing it over, which holds back result lines from a user
// typing at a terminal; and on Windows they would turn every line feed into
// CR LF.
#pragma once

#include <cstddef>

namespace scorer {

// Both results carry `error`, an errno value, which is 0 on success.
struct StdinRead {
    std::size_t bytes = 0;  // 0 with no error: the end of the input
    int error = 0;
};

// Puts standard input and output in binary mode where the platform has a
// text mode, so every platform reads and writes the same bytes.
void use_binary_std_streams();

// Reads what standard input has ready, at least one byte, waiting only when
// nothing is ready (also when the descriptor is non-blocking).
StdinRead read_stdin(char* buffer, std::size_t capacity);

// Writes every byte, however many calls it takes and however slowly the
// reader drains them; returns 0, or the errno of a write that failed for good.
int write_stdout(const char* data, std::size_t size);

// Writes "ticket_scorer: WHAT: <the error's text>" and a line feed to standard
// error; this is the one thing the scorer ever writes there.
void report_failure(const char* what, int error);

}  // namespace scorer
