// The 32 x 32 frame a character is read in: its ink on the font's baseline
// row, centred across. The font's references are centred across the same
// way before reading, so a reading never depends on where a font file
// placed its glyphs.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>

#include "tools/imageio/bitmap.h"

constexpr int32_t kFrameSide = 32;

struct SampleFrame {
    uint32_t rows[kFrameSide] = {};  // top row first, bit 0 the leftmost pixel
    bool clipped = false;            // ink did not fit and was cut evenly
};

// Places a character's ink (at the font's scale) into the frame: its bottom
// row `below_baseline` rows under the baseline row (negative: above it),
// which sits on frame row `baseline_row`; its columns centred, an odd spare
// column to the right.
// Notes:
//   1. Ink taller or wider than the frame loses equal parts at both ends
//      and is centred that way; `clipped` tells.
//   2. Ink that fits but would reach past the top or bottom of the frame
//      is moved inside rather than cut.
SampleFrame frame_character(const Bitmap& ink, int32_t below_baseline, int32_t baseline_row);

// The same for ink at `scale` times the font's size: resampled to the
// font's size first (only what the frame keeps of it), its bottom row
// `below_baseline` page rows under the baseline.
SampleFrame frame_at_scale(const Bitmap& ink, int32_t below_baseline, double scale, int32_t baseline_row);

// Where a font's references sit: the most common bottom row of their ink,
// counted with the row under it where round letters end (the font's
// baseline row) and the median ink height of its capital
// letters and digits (of all references when it has none), in pixels.
struct FontGeometry {
    int32_t baseline_row = kFrameSide - 1;
    double text_height = 0;
    double digit_height = 0;  // the median ink height of its digits (0: none)
};

// Of the font accepted by OCR0 in the engine.
FontGeometry font_geometry();

// Shifts every reference's bitmap across so that its ink is centred as
// frame_character centres a sample, then derives the features and limits of
// all references again. The font file is not touched.
void centre_references();
