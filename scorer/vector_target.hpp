// Whether this build has the scorer's vector path (x86-64, GCC or Clang),
// and the attribute that compiles a function of it for the instructions it
// uses, which the processor is checked for before the path is taken.
//
// Windows builds take the portable path: the Windows x64 convention keeps
// the stack aligned to 16 bytes only, and GCC for Windows (MinGW-w64) does
// not realign it for 32-byte AVX values (GCC bug 54412), so a 32-byte spill
// that the compiler takes to be aligned may fault, in any build of changed
// code. Other compilers there do not take this code's attributes.
#pragma once

#if (defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))) && !defined(_WIN32)
#define TICKET_VECTOR_SCAN 1
#include <immintrin.h>
#define TICKET_VECTOR_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#endif
