// Error counting at one position, shared by the measurement and the
// recognition search.
#pragma once

#include <cstdint>

#include "ocr/font.h"

// A run of source rows measured against a target image.
struct Band {
    const uint32_t* source;  // frame rows 0 to 31, all 32 readable
    uint8_t first;           // first source row of the band
    uint8_t count;           // rows in the band; first + count <= 32
    const uint32_t* target;  // frame rows -1 to 32: target[r + 1] is row r
};

struct ErrorCount {
    uint16_t errors;  // the total, valid when not aborted
    bool aborted;     // the total reached the abort limit
};

// The reference side's band of a record: its bitmap rows from top_offset / 4,
// ink_height rows, clipped to the frame, against the dilated sample.
Band reference_band(const ReferenceRecord& record);

// reference_band against the target `dilated`, inline for the search.
inline Band reference_band_against(const ReferenceRecord& record, const uint32_t* dilated)
{
    const unsigned top = record.top_offset / 4u;
    const uint8_t first = static_cast<uint8_t>(top < 32 ? top : 32);
    const uint8_t room = static_cast<uint8_t>(32 - first);
    return {record.bitmap, first, record.ink_height < room ? record.ink_height : room, dilated};
}

// The errors of the band at one position (0-8), or aborted when they reach
// abort_limit (and are not 0). PositionErrors are left alone. A position
// above 8 measures nothing and reports aborted.
ErrorCount count_errors(uint8_t position, uint8_t side, const Band& band, uint8_t abort_limit);

// count_errors(position, kReferenceSide, reference_band(record), abort_limit).
ErrorCount count_reference_errors(uint8_t position, const ReferenceRecord& record, uint8_t abort_limit);

// Measure the positions of mask (bit p: position p) into position_errors.
// Returns all_aborted.
bool measure_positions(uint16_t mask, uint8_t side, const Band& band, uint8_t abort_limit);

// ocr_compare of code from the reference side, its nine entries copied to
// reference_side, then from the sample side: the same entries and state as
// the two calls, measured in one pass. False, changing nothing, for code
// 0xFF or a code without a record.
bool compare_both_sides(uint8_t code, uint8_t reference_side[9]);
