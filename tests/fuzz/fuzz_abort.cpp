// The fuzz build's answer to a failed check: a finding, so the fuzzer stops
// and keeps the input.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"

void fuzz_failure(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}
