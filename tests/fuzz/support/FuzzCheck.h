#pragma once
// A property a fuzz target checks: a broken one aborts with the reason, which libFuzzer
// records as a crash together with the input that broke it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                           \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, __FILE__, __LINE__);        \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
