// The error of one pair of references: the record of one loaded as the
// sample and measured against the other from both sides at the nine
// positions. The nearest-neighbour evaluation, the error matrix and the
// tools that report on fonts all take their numbers from here, so they
// cannot disagree.
#pragma once

#include <cstdint>

#include "ocr/engine.h"

constexpr uint8_t kNoPosition = 0xFF;

struct PairError {
    // The smallest sum of the two sides' errors at one position (both sides
    // measured at the same displacement); sums of 255 and more are left
    // out, and 255 means that no position had a usable sum. With the
    // evaluation limit of 99 a side counts 0-98 or 254 (aborted), so a
    // total is 0-196 when neither side aborted.
    uint8_t total;
    // The position (0-8) of that smallest sum, the first of equal sums;
    // kNoPosition when total is 255.
    uint8_t position;
    // The lowest reference-side error over the nine positions: the errors
    // contributed by the reference's pixels alone. 254 when that side
    // aborted everywhere.
    uint8_t partial;
};

// Pairs nine reference-side errors with the nine sample-side errors of the
// same displacements.
PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9]);

// Loads the record in sample_slot as the sample (its whole bitmap, as the
// evaluations load a candidate) and measures it against the reference in
// reference_slot, first from the reference side, then from the sample side.
//
// 1. Both slots hold records of the font that OCR0 accepted last, and
//    reference_slot is the slot ocr_find_reference gives for its record's
//    code: the engine measures a reference by its code, so a later record
//    of a code already present cannot be a reference.
// 2. Leaves the reference-side errors in evaluation.saved_errors and the
//    sample-side errors in ocr.position_errors, as the evaluations' own
//    two measurements do, so total_error() gives this pair's total.
// 3. The limits of the reference's record apply; an evaluation sets them
//    to 99 first (reset_error_limits).
PairError pair_error(uint16_t sample_slot, uint16_t reference_slot);

// The slot of a record held in FontBuffer (one that find_record_by_code or
// ocr_record gave).
inline uint16_t slot_of(const ReferenceRecord& record)
{
    return static_cast<uint16_t>(&record - ocr.font.slots);
}
