/*
 * Performs one read of descriptor 0, repeated only when a signal interrupts it; other errors
 * return 0, just as end of input does.
 */
#include "read_stdin.hpp"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace scorer {

std::size_t read_stdin(char* buffer, std::size_t capacity) {
    for (;;) {
#ifdef _WIN32
        const int got = _read(0, buffer, static_cast<unsigned>(capacity));
#else
        const ssize_t got = ::read(0, buffer, capacity);
#endif
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

}  // namespace scorer
