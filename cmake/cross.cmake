# What both cross toolchains share: a compiler for the target, its system
# root for libraries and headers, static linking (so the emulator needs no
# target libraries at run time) and the emulator that runs the tests.
macro(cross_toolchain system processor compiler root emulator)
  set(CMAKE_SYSTEM_NAME ${system})
  set(CMAKE_SYSTEM_PROCESSOR ${processor})
  set(CMAKE_CXX_COMPILER ${compiler})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  set(CMAKE_FIND_ROOT_PATH ${root})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
endmacro()
