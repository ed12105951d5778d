#include "fonteval/pair_error.h"

#include "fonteval/evaluation_state.h"
#include "fonteval/measuring.h"
#include "ocr/ocr.h"

namespace {
constexpr uint8_t kNoTotal = 255;
constexpr int kPositions = 9;
}  // namespace

PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    PairError pair{kNoTotal, kNoPosition, reference_side[0]};
    for (int p = 0; p < kPositions; ++p) {
        const unsigned sum = unsigned{reference_side[p]} + sample_side[p];
        if (sum < pair.total) {
            pair.total = static_cast<uint8_t>(sum);
            pair.position = static_cast<uint8_t>(p);
        }
        if (reference_side[p] < pair.partial) pair.partial = reference_side[p];
    }
    return pair;
}

PairError pair_error(uint16_t sample_slot, uint16_t reference_slot)
{
    const uint8_t reference = ocr_record(reference_slot).code;
    load_record_as_sample(ocr_record(sample_slot));
    measure_against(reference, kReferenceSide);
    save_reference_side_errors();
    measure_against(reference, kSampleSide);
    return combine_sides(evaluation.saved_errors, ocr.position_errors);
}
