// The frame comparisons count bits row by row. Built for the baseline
// x86-64, std::popcount is a call into the compiler's runtime; a function
// marked so is built twice, with the popcount instruction and without, and
// the loader picks the one the processor can run.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define OCRPAGE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define OCRPAGE_POPCOUNT_CLONES
#endif
