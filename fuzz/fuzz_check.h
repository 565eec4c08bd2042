#pragma once
// A check that holds in every build type: libFuzzer reports the abort as a crash and keeps the
// input, where assert() would vanish under NDEBUG.
#include <cstdio>
#include <cstdlib>

#define NB_FUZZ_CHECK(cond)                                                         \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
