// Evaluation 3: each reference against eight copies of itself displaced by
// two pixels, at the aligned position from both sides; the lowest sum is
// the error that a slightly misplaced instance of the character produces.
#pragma once

#include <cstdint>

#include "ocr/font.h"

// Where load_copy_as_sample starts, counted in bytes from the first data
// byte of the displaced copy, and the right shift of each 6-byte row.
struct Displacement {
    int16_t start;
    uint8_t shift;
};

// Index 0-7: the reference moved by two pixels down, up, right, left, then
// down-right, down-left, up-right, up-left; sample pixel (y, x) is reference
// pixel (y-2, x), (y+2, x), (y, x-2), (y, x+2), (y-2, x-2), (y-2, x+2),
// (y+2, x-2), (y+2, x+2). Pixels from outside the frame are blank.
extern const Displacement kDisplacements[8];

// The record's 32 bitmap rows into the data bytes of the displaced copy;
// every other byte of the copy stays zero.
void fill_displaced_copy(const ReferenceRecord& record);

void find_low_error_values();
