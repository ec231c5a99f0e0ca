// The checker's only platform calls. Files are read through raw descriptors
// because a standard stream waits until its buffer is full: a pipe or FIFO
// from a program still running would hold back report lines, or leave the
// checker waiting for bytes that it will never need. Standard output is
// written raw as well, one call per line, and in binary mode everywhere.
#pragma once

#include <cstddef>

namespace checker {

struct ReadResult {
    std::size_t bytes = 0;  // 0 with no error: the end of the file
    int error = 0;          // an errno value, 0 when the read succeeded
};

inline constexpr int kNoFile = -1;

void use_binary_stdout();

// A descriptor open for reading in binary mode, or kNoFile.
int open_for_reading(const char* path);
void close_file(int file);

// What the file has ready, at least one byte unless it has ended; waits only
// when nothing is ready.
ReadResult read_some(int file, unsigned char* buffer, std::size_t capacity);

// Hands every byte to standard output, however many calls that takes;
// returns 0, or the errno of a write that failed for good.
int write_stdout(const char* data, std::size_t size);

// "answer_checker: WHAT: <the error's text>" and a line feed, on standard
// error, the one thing the checker ever writes there.
void report_failure(const char* what, int error);

}  // namespace checker
