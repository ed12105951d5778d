#include "ocr/pair_error.h"

#include <cstring>

#include "ocr/ocr.h"

PairError pair_error(uint16_t sample_slot, uint16_t reference_slot)
{
    // Both records are of the font in hand and the reference is found by
    // its code as the engine finds it, so neither measurement can fail.
    const uint8_t reference = ocr_record(reference_slot).code;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr_record(sample_slot).bitmap), 0, 32, 32, 4);
    uint16_t measured = kNoRecord;
    bool all_aborted = false;
    uint8_t reference_side[9];
    ocr_compare(reference, kReferenceSide, &measured, &all_aborted);
    std::memcpy(reference_side, ocr.position_errors, sizeof reference_side);
    ocr_compare(reference, kSampleSide, &measured, &all_aborted);
    return combine_sides(reference_side, ocr.position_errors);
}
