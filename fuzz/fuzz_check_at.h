#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property of the code under fuzzing: the line of the check is
// printed, then the run aborts so that libFuzzer keeps the input.
inline void fuzz_check_at(bool ok, int line) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define check(ok) fuzz_check_at((ok), __LINE__)
