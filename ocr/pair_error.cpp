#include "ocr/pair_error.h"

#include "ocr/measure.h"
#include "ocr/ocr.h"

PairError pair_error(uint16_t sample_slot, uint16_t reference_slot)
{
    // Both records are of the font in hand and the reference is found by
    // its code as the engine finds it, so neither measurement can fail.
    const uint8_t reference = ocr_record(reference_slot).code;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr_record(sample_slot).bitmap), 0, 32, 32, 4);
    uint8_t reference_side[9];
    compare_both_sides(reference, reference_side);
    return combine_sides(reference_side, ocr.position_errors);
}
