// Stand-ins for the files that the checker reads: a string handed out in
// chunks of a chosen size, as a pipe hands out what has arrived, or as much
// as each read asks for, as a regular file does; and that can fail at a
// chosen read, as a disk or a network file system can.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include "line_source.hpp"

namespace reference {

class StringSource final : public checker::ByteSource {
public:
    static constexpr int kNeverFails = -1;
    static constexpr std::size_t kAsMuchAsAsked = std::numeric_limits<std::size_t>::max();

    explicit StringSource(std::string bytes, std::size_t chunk = kAsMuchAsAsked, int failing_read = kNeverFails)
        : bytes_(std::move(bytes)), chunk_(chunk), failing_read_(failing_read) {}

    checker::ReadResult read(unsigned char* buffer, std::size_t capacity) override {
        if (reads_++ == failing_read_) return {0, EIO};
        const std::size_t n = std::min({chunk_, capacity, bytes_.size() - at_});
        bytes_.copy(reinterpret_cast<char*>(buffer), n, at_);
        at_ += n;
        return {n, 0};
    }

    // How far the checker has read.
    std::size_t consumed() const { return at_; }

private:
    std::string bytes_;
    std::size_t chunk_;
    int failing_read_;
    int reads_ = 0;
    std::size_t at_ = 0;
};

}  // namespace reference
