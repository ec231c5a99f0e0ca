# Cross-build for big-endian 64-bit Linux (IBM Z); the tests run the programs
# under QEMU's user-mode emulator.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
cross_toolchain(Linux s390x s390x-linux-gnu-g++ /usr/s390x-linux-gnu qemu-s390x)
