// The few kernel calls the runner wraps, each with its errors handled in one
// place.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <string>

namespace runner {

std::int64_t monotonic_us();

// Closes every descriptor from `first` up.
void close_from(int first);

// Sets a resource limit, soft and hard; 0 < value. False on failure.
bool set_limit(int resource, rlim_t soft, rlim_t hard);

// Writes all of text to fd, retrying short and interrupted writes.
bool write_all(int fd, const char* data, std::size_t size);
inline bool write_all(int fd, const std::string& text) { return write_all(fd, text.data(), text.size()); }

// Every signal back to its default action and unblocked, as a new program
// expects (the runner ignores SIGPIPE and blocks the signals it reads).
void reset_signals();

// A whole decimal number from text, or -1 when it is not one (or too big).
std::int64_t parse_count(const std::string& text);

} // namespace runner
