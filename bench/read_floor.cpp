// read_floor: what reading standard input costs at the least: read() of
// 128 KiB blocks, touching one byte in 64 so that every cache line is
// loaded. Writes the sum of those bytes, so that nothing is optimised away.
#include <unistd.h>

#include <cstdio>

int main() {
    static char block[128 * 1024];
    unsigned long sum = 0;
    ssize_t got;
    while ((got = read(0, block, sizeof block)) > 0)
        for (ssize_t i = 0; i < got; i += 64) sum += static_cast<unsigned char>(block[i]);
    std::printf("%lu\n", sum);
    return 0;
}
