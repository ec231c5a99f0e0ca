# Cross-build for 64-bit Windows with MinGW-w64; the tests run the programs
# under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
cross_toolchain(Windows x86_64 x86_64-w64-mingw32-g++ /usr/x86_64-w64-mingw32 ${CMAKE_CURRENT_LIST_DIR}/run-under-wine)
