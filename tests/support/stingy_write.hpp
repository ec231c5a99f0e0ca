// A stand-in for one platform write call, for the programs' write loops:
// it takes a few bytes at a time at most, and fails with EINTR and EAGAIN
// in between, as a socket, a nearly full disk or a busy pipe may.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

namespace reference {

struct StingyWrite {
    std::string* taken;
    int* calls;
    long operator()(const char* data, std::size_t size) const {
        const int call = ++*calls;
        if (call % 4 == 1) {
            errno = EINTR;
            return -1;
        }
        if (call % 4 == 3) {
            errno = EAGAIN;
            return -1;
        }
        const std::size_t n = std::min<std::size_t>(size, 1 + static_cast<std::size_t>(call % 7));
        taken->append(data, n);
        return static_cast<long>(n);
    }
};

// Bytes of every value, in a length no write size divides.
inline std::string bytes_to_write() {
    std::string text;
    for (int i = 0; i < 10007; ++i) text += static_cast<char>(i * 37 % 256);
    return text;
}

}  // namespace reference
