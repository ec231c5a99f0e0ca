// The system-call filter of every process in the sandbox, its first process
// included, loaded by bubblewrap from a descriptor: calls that reach into
// another process (prlimit64 on any but its own among them), the kernel's
// keyrings, asynchronous rings that bypass the filter, asynchronous I/O
// contexts (a count of the whole host's), flushing the host's disks, other
// personas and other sockets than the sandbox needs (vsock, IPv4 and IPv6:
// only loopback is there) are refused with EPERM; flushes of one file
// succeed doing nothing; a call of another ABI (i386 or x32 on x86-64) kills
// the process, since the filter could not tell what it is.
#pragma once

#include <string>

namespace runner {

// Writes the filter as classic BPF to fd. Empty on success, else why not.
std::string write_seccomp_filter(int fd);

// The calls the filter refuses, by name, for the tests and the README.
extern const char* const kRefusedCalls[];

// The flushes of one file (fsync and its kin), which succeed doing nothing.
extern const char* const kFlushesMadeNothing[];

} // namespace runner
