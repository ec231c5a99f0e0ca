// The hot loops' small steps are written as functions for reading's sake;
// this asks the compiler to inline them where its own estimate would not
// (a step called from several places of a large loop), since a call there
// costs the loop its registers.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define SCORER_ALWAYS_INLINE __attribute__((always_inline)) inline
#define SCORER_NEVER_INLINE __attribute__((noinline))
#else
#define SCORER_ALWAYS_INLINE inline
#define SCORER_NEVER_INLINE
#endif
