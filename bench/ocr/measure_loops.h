// The measurement loops that the measurement, derivation and search
// benchmarks time and set against each other: one pair as the evaluations
// measure it, and the whole error matrix of the loaded font.
#pragma once

#include <cstdint>

#include "bench/ocr/bench_font.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "ocr/pair_sides.h"

namespace measure_loops {

inline void load_record_as_sample(const ReferenceRecord& record)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(record.bitmap), 0, 32, 32, 4);
}

// Both sides of the loaded sample against one reference, and their total.
inline uint8_t measure_loaded(const ReferenceRecord& reference)
{
    uint8_t reference_side[9];
    compare_both_sides(reference.code, reference_side);
    return combine_sides(reference_side, ocr.position_errors).total;
}

// One pair as fonteval's pair error measures it: the candidate loaded as
// the sample, then both sides against the reference.
inline uint8_t measure_pair(const ReferenceRecord& reference, const ReferenceRecord& candidate)
{
    load_record_as_sample(candidate);
    return measure_loaded(reference);
}

// The 113 x 113 matrix: each candidate loaded once and measured against
// every reference. Measuring leaves the sample as it was loaded, so each
// entry is the pair's error as measure_pair gives it.
inline unsigned matrix()
{
    unsigned sum = 0;
    for (int u = 0; u < bench_font::kReferences; ++u) {
        load_record_as_sample(ocr.font.slots[u]);
        for (int r = 0; r < bench_font::kReferences; ++r) sum += measure_loaded(ocr.font.slots[r]);
    }
    return sum;
}

}  // namespace measure_loops
