// The error of one pair of references: the record of one loaded as the
// sample and measured against the other from both sides at the nine
// positions. The nearest-neighbour evaluation, the error matrix and the
// tools that report on fonts all take their numbers from here, so they
// cannot disagree.
#pragma once

#include <cstdint>

#include "ocr/engine.h"
#include "ocr/pair_sides.h"

// Loads the record in sample_slot as the sample (its whole bitmap, as the
// evaluations load a candidate) and measures it against the reference in
// reference_slot, first from the reference side, then from the sample side.
//
// 1. Both slots hold records of the font that OCR0 accepted last, and
//    reference_slot is the slot ocr_find_reference gives for its record's
//    code: the engine measures a reference by its code, so a later record
//    of a code already present cannot be a reference.
// 2. Leaves the sample-side errors in ocr.position_errors, as the
//    evaluations' own sample-side measurement does.
// 3. The limits of the reference's record apply; an evaluation sets them
//    to 99 first (reset_error_limits).
PairError pair_error(uint16_t sample_slot, uint16_t reference_slot);

// The slot of a record held in FontBuffer (one that find_record_by_code or
// ocr_record gave).
inline uint16_t slot_of(const ReferenceRecord& record)
{
    return static_cast<uint16_t>(&record - ocr.font.slots);
}
