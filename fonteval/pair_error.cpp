/*
 * Turns two font slots into one pair's error; the sample slot supplies a bitmap, the reference
 * slot only the code to measure against.
 */
#include "fonteval/pair_error.h"

#include "fonteval/evaluation_state.h"
#include "fonteval/measuring.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"

PairError pair_error(uint16_t sample_slot, uint16_t reference_slot)
{
    const uint8_t reference = ocr_record(reference_slot).code;
    load_record_as_sample(ocr_record(sample_slot));
    compare_both_sides(reference, evaluation.saved_errors);
    return combine_sides(evaluation.saved_errors, ocr.position_errors);
}
